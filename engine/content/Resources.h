#pragma once
// Named templates, loaded from content/templates/NAME.json on first use and
// kept for the life of the runtime (in its template store).
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"

namespace engine {

class Resources {
 public:
  /// The template root, or nullptr (with one warning naming the file) if it cannot be loaded.
  static GameObject* Load(std::string_view name);
  /// Forgets cached templates (tests).
  static void Clear();
};

}  // namespace engine
