/*
 * Keeps three on/off switches in the preferences and brings the audio sources in line with them. A
 * setter goes through Store, which writes the value before calling Apply, because Apply reads the
 * switches back from the preferences.
 */
#include "game/presentation/GameSettings.h"

#include "engine/audio/AudioSource.h"
#include "engine/services/Prefs.h"
#include "game/framework/StoredKeys.h"
#include "game/presentation/AudioManager.h"

namespace keys = Norvel::StoredKeys;

namespace {
bool On(const keys::IntKey& key) { return engine::Prefs::GetInt(key.name, key.defaultValue) != 0; }
void Store(const keys::IntKey& key, bool on) {
  engine::Prefs::SetInt(key.name, on ? 1 : 0);
  GameSettings::Apply();
}
}  // namespace

bool GameSettings::MusicOn() { return On(keys::kMusic); }
bool GameSettings::SoundsOn() { return On(keys::kSounds); }
bool GameSettings::HapticsOn() { return On(keys::kHaptics); }
void GameSettings::SetMusic(bool on) { Store(keys::kMusic, on); }
void GameSettings::SetSounds(bool on) { Store(keys::kSounds, on); }
void GameSettings::SetHaptics(bool on) { Store(keys::kHaptics, on); }

void GameSettings::Apply() {
  AudioManager* audio = AudioManager::instance.get();
  // The switch is already stored, so a later Apply with an audio manager present still honours it.
  if (!audio) return;
  const bool music = MusicOn(), sounds = SoundsOn();
  for (Sound& row : audio->sounds) {
    engine::AudioSource* source = row.source.get();
    if (!source) continue;
    const bool isMusic = row.name == kMusicSound;
    source->volume = (isMusic ? music : sounds) ? row.volume : 0.0f;
    if (!isMusic) continue;
    // The isPlaying checks let Apply run repeatedly, for instance after a sounds change, without
    // restarting the track.
    if (music && !source->isPlaying()) source->Play();
    if (!music && source->isPlaying()) source->Stop();
  }
}
