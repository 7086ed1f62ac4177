#include "engine/audio/SynthSounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

constexpr int kRate = 44100;
constexpr float kTau = 6.28318530718f;

constexpr std::array<std::string_view, 11> kNames = {"Slice",  "BossSlice", "FinalSlice", "CoinSack",
                                                     "Damage", "Pickup",    "Boing",      "Jump",
                                                     "Win",    "Upgrade",   "Music"};

// A small deterministic noise source (the sounds must not change between runs).
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed) {}
  float Next() {
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<float>(s_ >> 8) / float(1 << 23) - 1.0f;
  }

 private:
  uint32_t s_;
};

struct Buffer {
  std::vector<float> s;
  explicit Buffer(float seconds) : s(static_cast<size_t>(seconds * kRate), 0.0f) {}
  size_t size() const { return s.size(); }
};

// Attack-then-exponential-decay envelope at time t (seconds).
float Env(float t, float attack, float decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// A tone with a frequency glide and a few harmonics, added into `b` from `start` seconds.
void Tone(Buffer& b, float start, float length, float f0, float f1, float gain, float attack, float decay,
          float harmonics = 0.0f, float vibratoHz = 0.0f, float vibratoDepth = 0.0f) {
  float phase = 0;
  const size_t first = static_cast<size_t>(start * kRate);
  const size_t n = std::min(b.size() - std::min(b.size(), first), static_cast<size_t>(length * kRate));
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float u = t / length;
    float f = f0 * std::pow(f1 / f0, u);  // exponential glide sounds even across the range
    if (vibratoHz > 0) f *= 1.0f + vibratoDepth * std::sin(kTau * vibratoHz * t) * (1.0f - u);
    phase += kTau * f / kRate;
    float v = std::sin(phase) + harmonics * (0.5f * std::sin(2 * phase) + 0.25f * std::sin(3 * phase));
    b.s[first + i] += gain * Env(t, attack, decay) * v;
  }
}

// Filtered noise whose brightness moves from `bright0` to `bright1` (0..1, one-pole low-pass).
void Swoosh(Buffer& b, float start, float length, float bright0, float bright1, float gain, float attack,
            float decay, uint32_t seed) {
  Noise noise(seed);
  float lp = 0, lp2 = 0;
  const size_t first = static_cast<size_t>(start * kRate);
  const size_t n = std::min(b.size() - std::min(b.size(), first), static_cast<size_t>(length * kRate));
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float a = std::clamp(bright0 + (bright1 - bright0) * (t / length), 0.001f, 1.0f);
    lp += a * (noise.Next() - lp);
    lp2 += a * (lp - lp2);
    // High-passing the low-passed noise leaves a band: a whoosh rather than a hiss.
    b.s[first + i] += gain * Env(t, attack, decay) * (lp - lp2) * 3.0f;
  }
}

// Scales the peak to `peak` and fades the last few milliseconds to avoid clicks.
std::vector<float> Finish(Buffer& b, float peak = 0.8f) {
  float m = 0;
  for (float v : b.s) m = std::max(m, std::abs(v));
  const float g = m > 0 ? peak / m : 0;
  const size_t fade = std::min<size_t>(b.size(), kRate / 200);
  for (size_t i = 0; i < b.size(); ++i) {
    b.s[i] *= g;
    if (i >= b.size() - fade) b.s[i] *= static_cast<float>(b.size() - i) / fade;
  }
  return std::move(b.s);
}

std::vector<float> Slice() {
  Buffer b(0.22f);
  Swoosh(b, 0, 0.22f, 0.9f, 0.25f, 1.0f, 0.01f, 0.06f, 11);
  Tone(b, 0, 0.12f, 1800, 900, 0.15f, 0.002f, 0.03f);
  return Finish(b, 0.7f);
}

std::vector<float> BossSlice() {
  Buffer b(0.4f);
  Swoosh(b, 0, 0.4f, 0.7f, 0.1f, 1.0f, 0.01f, 0.12f, 23);
  Tone(b, 0.02f, 0.35f, 160, 55, 0.6f, 0.005f, 0.12f, 0.6f);  // the heavy thump under the cut
  return Finish(b, 0.85f);
}

std::vector<float> FinalSlice() {
  Buffer b(0.8f);
  Swoosh(b, 0, 0.5f, 0.95f, 0.15f, 1.0f, 0.01f, 0.15f, 37);
  Tone(b, 0.0f, 0.4f, 140, 45, 0.6f, 0.005f, 0.15f, 0.5f);
  // A bright shimmer rising after the cut.
  Tone(b, 0.12f, 0.65f, 880, 1760, 0.18f, 0.02f, 0.25f);
  Tone(b, 0.16f, 0.6f, 1320, 2640, 0.12f, 0.02f, 0.22f);
  return Finish(b, 0.85f);
}

std::vector<float> CoinSack() {
  Buffer b(0.45f);
  // Coins landing: a handful of short metallic pings.
  const float starts[] = {0.0f, 0.045f, 0.085f, 0.14f, 0.2f, 0.27f};
  const float freqs[] = {2637, 3136, 2349, 3520, 2794, 3951};
  for (int i = 0; i < 6; ++i) {
    Tone(b, starts[i], 0.18f, freqs[i], freqs[i] * 1.01f, 0.35f - 0.03f * i, 0.001f, 0.04f);
    Tone(b, starts[i], 0.12f, freqs[i] * 2.76f, freqs[i] * 2.76f, 0.08f, 0.001f, 0.02f);  // inharmonic ring
  }
  Swoosh(b, 0, 0.1f, 0.6f, 0.3f, 0.25f, 0.002f, 0.03f, 41);
  return Finish(b, 0.7f);
}

std::vector<float> Damage() {
  Buffer b(0.32f);
  float phase = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float f = 220.0f * std::pow(70.0f / 220.0f, t / 0.32f);
    phase += kTau * f / kRate;
    // A soft square: sharp enough to read as "hurt", rounded so it does not rasp.
    b.s[i] = std::tanh(3.0f * std::sin(phase)) * Env(t, 0.005f, 0.1f);
  }
  Swoosh(b, 0, 0.08f, 0.5f, 0.2f, 0.5f, 0.002f, 0.03f, 53);
  return Finish(b, 0.65f);
}

std::vector<float> Pickup() {
  Buffer b(0.2f);
  Tone(b, 0.0f, 0.08f, 1046.5f, 1046.5f, 0.5f, 0.003f, 0.05f, 0.3f);   // C6
  Tone(b, 0.06f, 0.14f, 1568.0f, 1568.0f, 0.5f, 0.003f, 0.06f, 0.3f);  // G6
  return Finish(b, 0.7f);
}

std::vector<float> Boing() {
  Buffer b(0.5f);
  Tone(b, 0, 0.5f, 150, 420, 0.8f, 0.005f, 0.2f, 0.2f, 14.0f, 0.18f);
  return Finish(b, 0.75f);
}

std::vector<float> Jump() {
  Buffer b(0.3f);
  Tone(b, 0, 0.3f, 280, 880, 0.7f, 0.01f, 0.12f, 0.25f);
  Swoosh(b, 0, 0.2f, 0.2f, 0.6f, 0.3f, 0.02f, 0.06f, 67);
  return Finish(b, 0.65f);
}

std::vector<float> Win() {
  Buffer b(1.3f);
  // A rising major arpeggio ending on a held chord, with bell-like partials.
  const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
  for (int i = 0; i < 4; ++i) {
    const float start = 0.12f * i;
    const float len = 1.3f - start;
    Tone(b, start, len, notes[i], notes[i], 0.35f, 0.005f, i == 3 ? 0.45f : 0.3f, 0.4f);
    Tone(b, start, len * 0.5f, notes[i] * 3.0f, notes[i] * 3.0f, 0.05f, 0.002f, 0.08f);
  }
  return Finish(b, 0.8f);
}

std::vector<float> Upgrade() {
  Buffer b(0.6f);
  const float notes[] = {659.25f, 830.61f, 987.77f, 1318.5f};
  for (int i = 0; i < 4; ++i) Tone(b, 0.06f * i, 0.3f, notes[i], notes[i], 0.4f, 0.003f, 0.08f, 0.35f);
  Tone(b, 0.24f, 0.36f, 2637, 3520, 0.12f, 0.01f, 0.12f);  // sparkle on top
  return Finish(b, 0.75f);
}

// An eight-second loop to play under the game: four chords of two seconds,
// a bass note on every beat and an arpeggio in eighths. Every note has died
// away before the loop starts again, so it loops without a click.
std::vector<float> Music() {
  constexpr float kBeat = 0.5f, kBar = 4 * kBeat;
  Buffer b(4 * kBar);
  // C, G, A minor, F: root of the bass, then the chord tones of the arpeggio.
  const float bass[4] = {130.81f, 98.0f, 110.0f, 87.31f};
  const float chords[4][3] = {{261.63f, 329.63f, 392.0f},
                              {246.94f, 293.66f, 392.0f},
                              {261.63f, 329.63f, 440.0f},
                              {261.63f, 349.23f, 440.0f}};
  const int pattern[8] = {0, 1, 2, 1, 0, 1, 2, 1};
  for (int bar = 0; bar < 4; ++bar) {
    const float at = bar * kBar;
    for (int beat = 0; beat < 4; ++beat)
      Tone(b, at + beat * kBeat, 0.45f, bass[bar], bass[bar], beat == 0 ? 0.5f : 0.35f, 0.01f, 0.18f, 0.6f);
    for (int step = 0; step < 8; ++step) {
      const float f = chords[bar][pattern[step]] * (step >= 4 ? 2.0f : 1.0f);
      Tone(b, at + step * kBeat * 0.5f, 0.24f, f, f, 0.16f, 0.004f, 0.07f, 0.3f);
    }
  }
  return Finish(b, 0.6f);
}

}  // namespace

std::span<const std::string_view> SynthSounds::Names() { return kNames; }

bool SynthSounds::Make(std::string_view name, std::vector<float>& samples, int& sampleRate) {
  using Maker = std::vector<float> (*)();
  static constexpr Maker kMakers[] = {Slice, BossSlice, FinalSlice, CoinSack, Damage, Pickup,
                                      Boing, Jump,      Win,        Upgrade,  Music};
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] != name) continue;
    samples = kMakers[i]();
    sampleRate = kRate;
    return true;
  }
  return false;
}

}  // namespace engine
