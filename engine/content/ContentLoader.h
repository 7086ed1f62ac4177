#pragma once
// Content files: JSON scenes and templates.
//
// A template file (content/templates/NAME.json) holds one object tree; a scene
// file (content/scenes/NAME.json) holds {"objects": [ ...trees... ]}. An object:
//
//   { "name": "Zombie", "tag": "Enemy", "layer": 8, "active": true,
//     "position": [0, 0, 5], "rotation": [0, 180, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "EnemyController", "enabled": true, "level": 3,
//                       "head": {"ref": "Body/Head"} } ],
//     "children": [ ... ] }
//
// or a template instance with overrides of its components' fields:
//
//   { "template": "zombie", "name": "Zombie (2)", "position": [1, 0, 20],
//     "overrides": { "EnemyController": {"level": 7}, "Body/Head:MeshRenderer": {"color": "#ff0000"} } }
//
// Field values: numbers, booleans, strings, [x, y] / [x, y, z] vectors, colours
// as [r, g, b, a] or "#rrggbb[aa]", rotations as Euler degrees [x, y, z] or a
// quaternion [x, y, z, w], references as {"ref": "path/from/the/file's/root"}
// (a scene path starts with a root object's name; "" is a template's root) or
// {"template": "name"} for a template, or null. Lists are JSON arrays; structs
// are JSON objects.
//
// Errors name the file and the field ("content/templates/zombie.json:
// components[1].level: expected integer"); a file with errors does not load
// (what it created is destroyed) and nothing crashes. Files are limited to
// 8 MiB and 64 levels of nesting.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

class Runtime;

struct ContentErrors {
  std::vector<std::string> messages;
  /// Faults a file survives: a reference to a template that does not exist is
  /// left empty (a level list naming a missing level loses that entry) instead
  /// of failing the file and everything built on it. Logged like the errors;
  /// `ValidateAll` counts them as problems.
  std::vector<std::string> warnings;
  bool ok() const { return messages.empty(); }
  void Add(std::string m) { messages.push_back(std::move(m)); }
};

class ContentLoader {
 public:
  static constexpr size_t kMaxFileBytes = 8u << 20;
  static constexpr int kMaxDepth = 64;

  /// Folder holding scenes/, templates/, levels/ and build.json. Defaults to
  /// $SAWDASH_CONTENT, else $SAWDASH_ROOT/content, else the source tree's.
  static void SetRoot(std::filesystem::path root);
  static const std::filesystem::path& Root();
  /// A path shown in messages: relative to the project ("content/templates/zombie.json").
  static std::string DisplayPath(const std::filesystem::path& file);
  /// A name that becomes one file name inside a content folder ("level1",
  /// "ZombieTrack"): not empty, no folder separators, no "..".
  static bool IsPlainName(std::string_view name);
  /// Whether `file`, with every link followed, lies inside the content folder.
  static bool InsideRoot(const std::filesystem::path& file);
  /// Reads a content file whole: false with `error` set ("cannot read the file",
  /// "the file is larger than 8 MiB", "the file lies outside the content folder").
  static bool ReadText(const std::filesystem::path& file, std::string& text, std::string& error);

  /// Loads a scene file's objects into `scene`. Errors are logged as warnings
  /// and returned; on error nothing of the file stays in the scene.
  static bool LoadSceneFile(const std::filesystem::path& file, Scene& scene, ContentErrors* errors = nullptr);
  /// Loads a template file into the template store; returns its root or nullptr.
  static GameObject* LoadTemplateFile(const std::filesystem::path& file, ContentErrors* errors = nullptr);
  /// Parses JSON text as a template (for tests and fuzzing); `displayName` names it in messages.
  static GameObject* LoadTemplateText(const std::string& text, const std::string& displayName,
                                      ContentErrors* errors = nullptr);
  static bool LoadSceneText(const std::string& text, const std::string& displayName, Scene& scene,
                            ContentErrors* errors = nullptr);

  /// Reads content/build.json and installs the scene loader on `rt`. Returns false (with a warning) on
  /// errors.
  static bool InstallScenes(Runtime& rt, ContentErrors* errors = nullptr);
  /// Loads every scene and template file and reports each problem (the content
  /// validator), then runs every registered validator.
  static ContentErrors ValidateAll();
  /// A check of another content format (level files, materials, animators,
  /// textures) that ValidateAll runs after its own; it adds "file: field:
  /// message" lines. Validators read files; they change no loaded state.
  using Validator = std::function<void(ContentErrors&)>;
  /// Registers a validator (usually from a static initialiser); returns true.
  static bool AddValidator(Validator validator);
};

}  // namespace engine
