#pragma once
#include <stdexcept>

namespace engine {

// A scene file that cannot be loaded. The message names the file, and where they apply the
// object path, the component type and the field: `shop.json: object "Shop/Counter", component
// StackingHandler, field "yOffset": expected a number, got string`.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
