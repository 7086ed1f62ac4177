/*
 * Plays a clip through an OpenAL source while keeping its own clock, so timing does not depend on
 * a device. Play, Stop and Sync maintain the playing_ and held_ flags, and time and isPlaying are
 * worked out from startedAt_ rather than asked of OpenAL. AudioSystem calls Sync each frame and on
 * a pause change to push the fields and turn a listener pause into a held source.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(AudioSource);

std::shared_ptr<AudioClip> AudioSource::clip() const {
  // The name is looked up on first need and again while nothing is found, so a clip registered
  // later is still picked up.
  if (!clip_ && !clipName_.empty()) clip_ = AudioClip::Find(clipName_);
  return clip_;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  clip_ = std::move(clip);
  clipName_ = clip_ ? clip_->name() : std::string();
}

void AudioSource::SetClip(const std::string& name) {
  clipName_ = name;
  // Dropping the cached clip makes clip() look up the new name on its next use; a sound already
  // started is not stopped here.
  clip_ = nullptr;
}

double AudioSource::Clock() const { return Time::unscaledTimeAsDouble(); }

unsigned AudioSource::Source() {
  AudioDevice& dev = AudioDevice::Get();
  if (!dev.IsOpen()) return 0;
  if (source_ && sourceGeneration_ == dev.generation()) return source_;
  ALuint s = 0;
  alGetError();
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR) return 0;
  // Interface sounds are not positioned: they play at the listener.
  alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(s, AL_POSITION, 0, 0, 0);
  source_ = s;
  sourceGeneration_ = dev.generation();
  return source_;
}

void AudioSource::ReleaseSource() {
  // A source name is deleted only under the generation that made it, since on a newer device the
  // same number could be another source.
  if (source_ && AudioDevice::Exists() && AudioDevice::Get().IsOpen() &&
      sourceGeneration_ == AudioDevice::Get().generation()) {
    alSourceStop(source_);
    alDeleteSources(1, &source_);
  }
  source_ = 0;
}

void AudioSource::Play() {
  const std::shared_ptr<AudioClip> c = clip();
  if (!c) return;
  playing_ = true;
  held_ = false;
  startedAt_ = Clock();
  if (const unsigned s = Source()) {
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(c->Buffer()));
    // Sync comes before the start so that gain, pitch and looping are set before the first sample
    // is heard.
    Sync(AudioSystem::Current().paused());
    if (!held_) alSourcePlay(s);
  } else {
    Sync(AudioSystem::Current().paused());
  }
}

void AudioSource::Stop() {
  playing_ = false;
  held_ = false;
  if (source_ && sourceGeneration_ == AudioDevice::Get().generation()) alSourceStop(source_);
}

float AudioSource::time() const {
  if (!playing_) return 0.0f;
  const std::shared_ptr<AudioClip> c = clip();
  const double len = c ? c->length() : 0.0;
  // Real seconds times pitch give seconds into the clip: 1.5 s after the start at pitch 2 is 3 s,
  // which a looping 2 s clip wraps to 1 s.
  double t = (held_ ? heldPosition_ : Clock() - startedAt_) * std::max(0.0f, pitch);
  if (loop && len > 0) t = std::fmod(t, len);
  return static_cast<float>(std::min(t, len));
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  if (loop || held_) return true;
  const std::shared_ptr<AudioClip> c = clip();
  // The frame clock decides, with or without a device, so headless runs stay repeatable.
  return c && (Clock() - startedAt_) * std::max(0.0f, pitch) < c->length();
}

void AudioSource::Sync(bool listenerPaused) {
  const bool hold = listenerPaused && !ignoreListenerPause && playing_;
  if (hold && !held_) {
    held_ = true;
    heldPosition_ = Clock() - startedAt_;
  } else if (!hold && held_) {
    held_ = false;
    // Moving the start leaves the pause out of the count: started at 10, held at 11.2 and released
    // at 20, the start becomes 18.8 and the position goes on from 1.2.
    startedAt_ = Clock() - heldPosition_;
  }
  if (!source_ || sourceGeneration_ != AudioDevice::Get().generation()) return;
  alSourcef(source_, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
  alSourcef(source_, AL_PITCH, std::clamp(pitch, 0.01f, 4.0f));
  alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  // playing_ stays set after a clip has run out, so the OpenAL state is asked too; a stopped
  // source is not started again each frame.
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (held_ && state == AL_PLAYING) alSourcePause(source_);
  if (!held_ && playing_ && state == AL_PAUSED) alSourcePlay(source_);
}

AudioSource* AudioSource::PlayTemporary(const AudioSource& settings) {
  const std::shared_ptr<AudioClip> c = settings.clip();
  if (!c) return nullptr;
  GameObject* go = GameObject::Create("TempAudio " + c->name());
  auto* src = go->AddComponent<AudioSource>();
  src->SetClip(c);
  src->volume = settings.volume;
  src->pitch = settings.pitch;
  src->loop = settings.loop;
  src->ignoreListenerPause = settings.ignoreListenerPause;
  src->removeAt_ = src->Clock() + c->length();
  src->Play();
  return src;
}

void AudioSource::Awake() {
  AudioSystem::Current().Add(this);
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  ReleaseSource();
  if (auto* sys = Runtime::Current().FindSystem<AudioSystem>()) sys->Remove(this);
}

void AudioSource::Fields(FieldVisitor& v) {
  v("clip", clipName_);
  v("volume", volume);
  v("pitch", pitch);
  v("loop", loop);
  v("ignoreListenerPause", ignoreListenerPause);
  v("playOnAwake", playOnAwake);
}

}  // namespace engine
