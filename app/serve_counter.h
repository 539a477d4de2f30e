#pragma once
// Counts the dine-in customers and the drive-thru cars served while it lives, for the report.
namespace app {

class ServeCounter {
public:
    ServeCounter();
    ~ServeCounter();
    ServeCounter(const ServeCounter&) = delete;
    ServeCounter& operator=(const ServeCounter&) = delete;

    long Count() const { return count; }
    long CarCount() const { return carCount; }

private:
    void OnServed();
    void OnCarServed();

    long count = 0;
    long carCount = 0;
};

}  // namespace app
