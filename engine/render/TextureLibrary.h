#pragma once
// TextureLibrary: named, shared textures. A name is either a procedural
// texture made in code ("White", "Checker", "Stripes", "SoftDot", "Road",
// "RoadDark", "Noise") or a PNG file content/textures/NAME.png. An unknown
// name gives the white texture with one warning.
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Texture.h"

namespace engine {

class TextureLibrary {
 public:
  static std::shared_ptr<Texture> Get(std::string_view name);
  /// nullptr when the name is neither procedural nor a readable file.
  static std::shared_ptr<Texture> Find(std::string_view name);
  /// Whether Find would give a texture, without making one.
  static bool Exists(std::string_view name);
  static void Register(const std::shared_ptr<Texture>& texture);
  /// The library name of a texture, or "" when it is not in the library.
  static std::string NameOf(const std::shared_ptr<Texture>& texture);
  static void Clear();
};

}  // namespace engine
