/*
 * Keeps the sources of one Runtime and syncs them from a frame hook after LateUpdate. Sources add
 * themselves in Awake and leave in OnDestroy; the list holds plain pointers and owns none of them.
 * A pause change reaches the sources at once, while the volume is set on the OpenAL listener.
 */
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

AudioSystem::AudioSystem(Runtime& rt) : rt_(rt) {
  hook_ = rt_.AddHook(FramePhase::AfterLateUpdate, 0, [this] { Update(); });
}

// The hook's lambda captures this, so it has to be gone before the system is.
AudioSystem::~AudioSystem() { rt_.RemoveHook(hook_); }

AudioSystem& AudioSystem::Current() { return Runtime::Current().System<AudioSystem>(); }

void AudioSystem::Add(AudioSource* source) {
  // A source added twice is kept once, so it is synced once per frame.
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::Remove(AudioSource* source) { std::erase(sources_, source); }

void AudioSystem::SetPaused(bool paused) {
  paused_ = paused;
  for (AudioSource* s : sources_) s->Sync(paused_);
}

void AudioSystem::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (AudioDevice::Get().IsOpen()) alListenerf(AL_GAIN, volume_);
}

void AudioSystem::Update() {
  const double now = Time::unscaledTimeAsDouble();
  // Copy: destroying a source below edits the list.
  const std::vector<AudioSource*> sources = sources_;
  for (AudioSource* s : sources) {
    if (!s->IsAlive()) continue;
    s->Sync(paused_);
    if (s->removeAt() >= 0 && now >= s->removeAt() && s->gameObject()->IsAlive())
      rt_.Destroy(s->gameObject());
  }
}

}  // namespace engine
