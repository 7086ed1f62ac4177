/*
 * Forwards pause and volume to the AudioSystem of the current Runtime, so the listener holds no
 * state of its own.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

bool AudioListener::pause() { return AudioSystem::Current().paused(); }
void AudioListener::SetPause(bool paused) { AudioSystem::Current().SetPaused(paused); }
float AudioListener::volume() { return AudioSystem::Current().volume(); }
void AudioListener::SetVolume(float volume) { AudioSystem::Current().SetVolume(volume); }

}  // namespace engine
