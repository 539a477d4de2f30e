#pragma once
// Lets a component header declare its field list without pulling in the loader's machinery:
//   static void Describe(engine::TypeBuilder<MyComponent>& t);
// The .cpp that defines Describe includes engine/core/type_builder.h.

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine
