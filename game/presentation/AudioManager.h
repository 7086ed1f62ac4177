#pragma once
// AudioManager: the game's table of named sounds. The first one lives from
// the first scene to the end of the application; the copy a reloaded scene
// brings only stops every sound of the live one (running and looping sounds
// fall silent on a reload) and removes itself.
//
//   if (AudioManager::instance) AudioManager::instance->Play("Slice", true);
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/presentation/Sound.h"

class AudioManager : public engine::Behaviour {
  SAWDASH_COMPONENT(AudioManager)
 public:
  /// The one live manager.
  static engine::Ref<AudioManager> instance;

  /// The sound table (set per scene).
  std::vector<Sound> sounds;

  /// Plays the first row of that name (exact, case-sensitive) on its own
  /// source, restarting it; with `separate`, on a new temporary source that
  /// is removed after the clip's length in real time, so plays can overlap.
  /// An unknown name logs the warning "Sound:<name> missing.".
  void Play(std::string_view name, bool separate = false);
  /// Stops the named row's own source (temporary sources play on). An unknown
  /// name logs the same warning as Play.
  void Stop(std::string_view name);
  /// Stops every row's own source.
  void StopAll();
  /// The first row of that name, or nullptr.
  Sound* Find(std::string_view name);

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;
  bool Call(std::string_view operation) override;
};
