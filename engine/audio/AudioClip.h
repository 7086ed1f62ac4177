#pragma once
// AudioClip: a mono sound in memory (16-bit samples). Clips are found by name
// like sprites, so content and copies refer to them as texts; the game's ten
// sounds are made by SynthSounds the first time they are asked for.
//
//   auto clip = AudioClip::Find("Slice");
//   float seconds = clip->length();
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
 public:
  /// A clip from samples in -1..1 (clamped), registered under `name` when it has one.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, const std::vector<float>& samples,
                                                int sampleRate = 44100);
  /// The clip registered under `name`, making one of the synthesised sounds on demand; nullptr if unknown.
  static std::shared_ptr<AudioClip> Find(std::string_view name);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  size_t sampleCount() const { return samples_.size(); }
  const std::vector<int16_t>& samples() const { return samples_; }
  /// Duration in seconds.
  float length() const;

  /// Writes a 16-bit mono WAV file; false (with a warning) when it cannot be written.
  bool SaveWav(const std::filesystem::path& file) const;

  /// The OpenAL buffer for the current device (made on first use); 0 when silent.
  unsigned Buffer() const;
  ~AudioClip();

 private:
  AudioClip() = default;
  std::string name_;
  int sampleRate_ = 44100;
  std::vector<int16_t> samples_;
  mutable unsigned buffer_ = 0;
  mutable uint64_t bufferGeneration_ = 0;
};

}  // namespace engine
