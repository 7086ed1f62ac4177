#pragma once
// AudioSource: plays a clip with a volume, a pitch and a loop flag. Changes to
// the fields reach a playing sound within the frame. With `ignoreListenerPause`
// the source keeps playing while AudioListener is paused.
//
//   auto* src = go->AddComponent<AudioSource>();
//   src->SetClip(AudioClip::Find("Jump"));
//   src->Play();                      // restarts when already playing
//   AudioSource::PlayTemporary(*src); // an overlapping copy, removed when done
//
// Without a sound device the source keeps time on the real (unscaled) clock,
// so isPlaying() and time() behave the same, silently.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

class AudioClip;

class AudioSource final : public Behaviour {
  SAWDASH_COMPONENT(AudioSource)
 public:
  float volume = 1.0f;  ///< 0..1
  float pitch = 1.0f;   ///< playback speed; also scales the time a clip takes
  bool loop = false;
  bool ignoreListenerPause = false;
  bool playOnAwake = false;

  std::shared_ptr<AudioClip> clip() const;
  void SetClip(std::shared_ptr<AudioClip> clip);
  /// By name (AudioClip::Find); an unknown name leaves the source without a clip.
  void SetClip(const std::string& name);

  /// Plays the clip from its start (a playing source restarts).
  void Play();
  void Stop();
  /// Playing, or held by a paused listener; false once a non-looping clip has ended.
  bool isPlaying() const;
  /// Seconds into the clip.
  float time() const;

  /// Plays a copy of `settings` (clip, volume, pitch, loop, pause setting) on a
  /// new object that is destroyed after the clip's length, on the real clock.
  /// Returns the new source (nullptr when `settings` has no clip).
  static AudioSource* PlayTemporary(const AudioSource& settings);

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Fields(FieldVisitor& v) override;

  // ---- called by AudioSystem ----
  /// Pushes the fields to the playing sound and applies the listener pause.
  void Sync(bool listenerPaused);
  /// Real time at which a temporary source is removed (negative: not temporary).
  double removeAt() const { return removeAt_; }
  /// The OpenAL source name (0 when silent or never played).
  unsigned alSource() const { return source_; }

 private:
  unsigned Source();
  void ReleaseSource();
  double Clock() const;

  std::string clipName_;
  mutable std::shared_ptr<AudioClip> clip_;
  unsigned source_ = 0;
  uint64_t sourceGeneration_ = 0;
  // The silent clock: where the sound started and how far it got while held.
  bool playing_ = false;
  bool held_ = false;
  double startedAt_ = 0;
  double heldPosition_ = 0;
  double removeAt_ = -1;
};

}  // namespace engine
