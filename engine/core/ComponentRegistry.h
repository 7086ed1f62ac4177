#pragma once
// Creates components by type name, for content files and copies.
//
//   // in PlayerController.cpp
//   SAWDASH_REGISTER_COMPONENT(PlayerController);
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry {
 public:
  using Factory = std::unique_ptr<Component> (*)();
  static bool Register(const char* typeName, Factory factory);
  /// nullptr for an unknown name.
  static std::unique_ptr<Component> Create(std::string_view typeName);
  static bool Has(std::string_view typeName);
  static std::vector<std::string> Names();
};

}  // namespace engine

#define SAWDASH_REGISTER_COMPONENT(T)                                               \
  static const bool sawdash_registered_##T = ::engine::ComponentRegistry::Register( \
      T::kTypeName, []() -> std::unique_ptr<::engine::Component> { return std::make_unique<T>(); })
