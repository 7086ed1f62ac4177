#pragma once
// Sound: one row of the audio manager's table — a named clip with the
// settings its source is made with.
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

struct Sound {
  /// The clip by name (a synthesised game sound or a registered clip).
  std::string clip;
  /// Key used by Play and Stop.
  std::string name;
  bool loop = false;
  /// Keeps playing while the audio listener is paused.
  bool ignorePause = false;
  float volume = 1.0f;
  float pitch = 1.0f;
  /// Made at start-up, owned by the manager.
  engine::Ref<engine::AudioSource> source;

  void Fields(engine::FieldVisitor& v) {
    v("clip", clip);
    v("name", name);
    v("loop", loop);
    v("ignorePause", ignorePause);
    v("volume", volume);
    v("pitch", pitch);
  }
};
