#pragma once
// Counts the dine-in customers served while it lives, for the simulation report.
namespace app {

class ServeCounter {
public:
    ServeCounter();
    ~ServeCounter();
    ServeCounter(const ServeCounter&) = delete;
    ServeCounter& operator=(const ServeCounter&) = delete;

    long Count() const { return count; }

private:
    void OnServed();

    long count = 0;
};

}  // namespace app
