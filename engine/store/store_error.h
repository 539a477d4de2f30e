#pragma once
#include <stdexcept>

namespace engine {

// A save file that can be neither opened nor created. The message names the path and the reason.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
