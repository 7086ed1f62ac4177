/*
 * Plays and stops sounds by name. Awake gives each table row an audio source of its own on this
 * object and copies the row's settings to it once, so later edits to a row do not reach its
 * source. Play, Stop and the text commands in Call look rows up through Find, and a row without a
 * source stays silent.
 */
#include "game/presentation/AudioManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quoted.h"
#include "engine/core/Runtime.h"

SAWDASH_REGISTER_COMPONENT(AudioManager);

engine::Ref<AudioManager> AudioManager::instance;

namespace {

void Missing(std::string_view name) { engine::Log::Warning("Sound:" + std::string(name) + " missing."); }

}  // namespace

void AudioManager::Awake() {
  transform()->DetachFromParent();
  if (instance && instance.get() != this) {
    // A reloaded scene's copy: silence the live table and leave.
    instance->StopAll();
    engine::Destroy(gameObject());
    // Leaving here keeps the copy from adding sources or taking over the instance.
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
  for (Sound& s : sounds) {
    auto* source = gameObject()->AddComponent<engine::AudioSource>();
    source->SetClip(s.clip);
    if (!source->clip())
      engine::Log::Warning("AudioManager: sound " + engine::Quoted(s.name) + " has no clip " +
                           engine::Quoted(s.clip));
    source->volume = s.volume;
    source->pitch = s.pitch;
    source->loop = s.loop;
    source->ignoreListenerPause = s.ignorePause;
    s.source = source;
  }
}

Sound* AudioManager::Find(std::string_view name) {
  // With duplicate names the first row wins. The result points into the vector, so it must not be
  // kept across a change to the table's size.
  for (Sound& s : sounds)
    if (s.name == name) return &s;
  return nullptr;
}

void AudioManager::Play(std::string_view name, bool separate) {
  Sound* s = Find(name);
  if (!s) {
    Missing(name);
    return;
  }
  engine::AudioSource* source = s->source.get();
  if (!source) return;
  if (separate)
    engine::AudioSource::PlayTemporary(*source);
  else
    source->Play();
}

void AudioManager::Stop(std::string_view name) {
  Sound* s = Find(name);
  if (!s) {
    Missing(name);
    return;
  }
  if (engine::AudioSource* source = s->source.get()) source->Stop();
}

void AudioManager::StopAll() {
  for (Sound& s : sounds)
    if (engine::AudioSource* source = s.source.get()) source->Stop();
}

void AudioManager::Fields(engine::FieldVisitor& v) { v("sounds", sounds); }

bool AudioManager::Call(std::string_view operation) {
  // Designer hooks: "Play Win", "Stop Jump".
  if (operation.starts_with("Play ")) {
    // Skips the five characters of the prefix: "Play Win" asks for "Win". An unknown sound still
    // counts as a handled operation, so the result is true.
    Play(operation.substr(5));
    return true;
  }
  if (operation.starts_with("Stop ")) {
    Stop(operation.substr(5));
    return true;
  }
  return false;
}
