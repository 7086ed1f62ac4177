/*
 * Turns float samples into 16-bit mono clips, keeps the named ones in a process-wide map and
 * uploads them to OpenAL when a source first needs them. Find looks in the map and falls back to
 * SynthSounds, whose samples pass through FromSamples and so are cached under their name. Buffer
 * ties the uploaded OpenAL name to the device generation, and after a reopen it uploads again from
 * the samples kept in memory.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SynthSounds.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<AudioClip>, std::less<>>& Clips() {
  static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
  return clips;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, const std::vector<float>& samples,
                                                  int sampleRate) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->sampleRate_ = sampleRate > 0 ? sampleRate : 44100;
  clip->samples_.reserve(samples.size());
  for (float s : samples) {
    // clamp would let a NaN through, so non-finite samples become silence first. The scale is
    // symmetric: 1.0 gives 32767 and -1.0 gives -32767.
    const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    clip->samples_.push_back(static_cast<int16_t>(std::lround(c * 32767.0f)));
  }
  // A clip made later under the same name replaces the entry; whoever holds the earlier pointer
  // keeps that clip alive.
  if (!clip->name_.empty()) Clips()[clip->name_] = clip;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Find(std::string_view name) {
  auto& clips = Clips();
  if (auto it = clips.find(name); it != clips.end()) return it->second;
  std::vector<float> samples;
  int rate = 44100;
  if (!SynthSounds::Make(name, samples, rate)) return nullptr;
  return FromSamples(std::string(name), samples, rate);
}

float AudioClip::length() const {
  return samples_.empty() ? 0.0f : static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_);
}

bool AudioClip::SaveWav(const std::filesystem::path& file) const {
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = static_cast<uint32_t>(samples_.size() * 2);
  out.write("RIFF", 4);
  // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8 for
  // the data header make 36.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(sampleRate_));
  u32(static_cast<uint32_t>(sampleRate_) * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(samples_.data()), bytes);
  if (!out) {
    Log::Warningf("Audio: cannot write {}", file.string());
    return false;
  }
  return true;
}

unsigned AudioClip::Buffer() const {
  AudioDevice& dev = AudioDevice::Get();
  if (!dev.IsOpen() || samples_.empty()) return 0;
  // A buffer name from an older generation belonged to a closed device, so it is replaced without
  // being deleted.
  if (buffer_ && bufferGeneration_ == dev.generation()) return buffer_;
  ALuint b = 0;
  alGetError();
  alGenBuffers(1, &b);
  alBufferData(b, AL_FORMAT_MONO16, samples_.data(), static_cast<ALsizei>(samples_.size() * 2), sampleRate_);
  if (alGetError() != AL_NO_ERROR) {
    if (b) alDeleteBuffers(1, &b);
    return 0;
  }
  buffer_ = b;
  bufferGeneration_ = dev.generation();
  return buffer_;
}

AudioClip::~AudioClip() {
  // Clips live in a process-wide registry; at exit the device may be gone already.
  if (buffer_ && AudioDevice::Exists() && AudioDevice::Get().IsOpen() &&
      bufferGeneration_ == AudioDevice::Get().generation())
    alDeleteBuffers(1, &buffer_);
}

}  // namespace engine
