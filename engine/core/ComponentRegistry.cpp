/*
 * Maps component type names to factory functions, so that components can be created from a name
 * alone.
 */
#include "engine/core/ComponentRegistry.h"

#include <map>

namespace engine {
namespace {
// Static registrations in different source files run in no fixed order; the local static
// guarantees the map exists before the first insert.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Table() {
  static std::map<std::string, ComponentRegistry::Factory, std::less<>> t;
  return t;
}
}  // namespace

bool ComponentRegistry::Register(const char* typeName, Factory factory) {
  // Registering a name again replaces the earlier factory.
  Table()[typeName] = factory;
  return true;
}
std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
  auto it = Table().find(typeName);
  return it == Table().end() ? nullptr : it->second();
}
bool ComponentRegistry::Has(std::string_view typeName) { return Table().count(typeName) != 0; }
std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [k, v] : Table()) out.push_back(k);
  return out;
}

}  // namespace engine
