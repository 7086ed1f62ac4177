#pragma once
// AudioListener: the ears of the game. Pausing it holds every source except
// those with ignoreListenerPause; the global volume scales every source.
namespace engine {

class AudioListener {
 public:
  static bool pause();
  static void SetPause(bool paused);
  static float volume();
  static void SetVolume(float volume);
};

}  // namespace engine
