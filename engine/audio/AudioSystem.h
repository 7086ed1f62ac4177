#pragma once
// AudioSystem: the per-runtime part of audio — the live sources, the
// listener's pause and volume, and the frame hook (after LateUpdate) that
// pushes source fields to OpenAL and removes finished temporary sources.
#include <vector>

namespace engine {

class Runtime;
class AudioSource;

class AudioSystem {
 public:
  explicit AudioSystem(Runtime& rt);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem& Current();

  void Add(AudioSource* source);
  void Remove(AudioSource* source);
  const std::vector<AudioSource*>& sources() const { return sources_; }

  bool paused() const { return paused_; }
  void SetPaused(bool paused);
  float volume() const { return volume_; }
  void SetVolume(float volume);

  /// Syncs every source and removes temporary sources whose time is up (the frame hook).
  void Update();

 private:
  Runtime& rt_;
  int hook_ = 0;
  std::vector<AudioSource*> sources_;
  bool paused_ = false;
  float volume_ = 1.0f;
};

}  // namespace engine
