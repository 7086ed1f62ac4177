#pragma once
// MaterialLibrary: the process-wide set of named, shared materials. Content
// names materials ("Road", "ZombieSkin"); every renderer that names the same
// material holds the same std::shared_ptr, so a change to it shows everywhere.
//
// Definitions come from content/materials.json when it exists:
//
//   { "Road": {"color": "#808080", "texture": "Checker", "textureScale": [1, 8]},
//     "Glass": {"color": [1, 1, 1, 0.4], "transparent": true},
//     "SkyDay": {"color": "#3a7bd5", "horizonColor": "#d7ecff", "groundColor": "#9aa5b1"} }
//
// An unknown name gives a white material of that name (with one warning), so a
// content typo never crashes and the name stays shared.
//
// Materials that are not in the library (private copies made at run time) are
// still named for copies of their renderer by a "@<id>" handle, which resolves
// to the same live material; see NameOf/Resolve.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Material.h"

namespace engine {

class MaterialLibrary {
 public:
  /// The shared material of that name; made (white, one warning) when unknown.
  static std::shared_ptr<Material> Get(std::string_view name);
  /// The shared material or nullptr, without making one.
  static std::shared_ptr<Material> Find(std::string_view name);
  /// Makes `material` the shared one of its name (replacing an older entry).
  static void Register(const std::shared_ptr<Material>& material);
  /// Loads definitions from a JSON file (see above); problems name the file and
  /// the field and fall back to defaults. Returns false when the file is unusable.
  static bool LoadFile(const std::filesystem::path& file);
  /// Parses definitions from text (tests, fuzzing); `displayName` names it in messages.
  static bool LoadText(const std::string& text, const std::string& displayName);
  /// Loads <content root>/materials.json once, if present (called on first Get).
  static void EnsureContentLoaded();
  /// Forgets every entry (tests).
  static void Clear();

  /// What a field stores for `material`: its library name when the library
  /// holds exactly this material, "@<id>" for other live materials, "" for none.
  static std::string NameOf(const std::shared_ptr<Material>& material);
  /// The reverse of NameOf: "" gives nullptr, "@<id>" the live material or nullptr.
  static std::shared_ptr<Material> Resolve(std::string_view name);

  /// Every live material is tracked by id so that "@<id>" handles resolve (Material calls this).
  static void Track(const std::shared_ptr<Material>& material);
};

}  // namespace engine
