#pragma once
// ParticleSystem: simple effects — bursts and streams of camera-facing soft
// dots. Presets give the game's looks in one field: "Blood", "Coins",
// "Sparks" (chainsaw sparks), "Whirl" (a ring spinning round the emitter),
// "Cash", "Confetti", "Upgrade"; every value can still be set after it.
//
// The simulation runs in Update whether or not anything is drawn, so
// lifetimes, counts and colours behave the same headless.
//
// Play() starts emitting (restarting the duration and firing the burst again
// when it already plays); Stop() ends emission and lets live particles finish
// (Stop(true) also removes them); Clear() removes them.
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Renderer.h"

namespace engine {

class ParticleSystem final : public Renderer {
  SAWDASH_COMPONENT(ParticleSystem)
 public:
  float duration = 1.0f;  ///< seconds of one emission cycle
  bool looping = false;
  bool playOnAwake = false;
  float startLifetime = 1.0f;
  float startSpeed = 5.0f;
  float startSize = 0.2f;
  Color startColor{1.0f};
  float gravityModifier = 0.0f;  ///< × 9.81 units/s² downward
  float emissionRate = 0.0f;     ///< particles per second while playing
  int burstCount = 20;           ///< particles fired at the start of each cycle
  float shapeRadius = 0.1f;      ///< particles start within this sphere
  float coneAngle = 180.0f;      ///< spread of directions about +Y, degrees (180: all round)
  int maxParticles = 300;
  bool worldSpace = true;  ///< false: particles move with the emitter
  bool useUnscaledTime = false;
  float endSizeFactor = 1.0f;  ///< size at the end of life relative to the start
  bool fadeOut = true;         ///< alpha falls to 0 over the lifetime
  float orbitSpeed = 0.0f;     ///< degrees per second about the emitter's Y axis (local space)
  float drag = 0.0f;           ///< fraction of speed lost per second

  void Play();
  void Stop(bool clear = false);
  void Clear();
  /// Fires `count` particles now (even when stopped).
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  /// Particles alive now.
  int particleCount() const { return static_cast<int>(particles_.size()); }
  /// Playing, or particles still alive.
  bool HasParticles() const { return playing_ || !particles_.empty(); }
  void SetStartColor(const Color& c) { startColor = c; }
  /// Applies a preset by name; false (and nothing changes) for an unknown one.
  bool ApplyPreset(const std::string& name);
  const std::string& preset() const { return preset_; }

  /// Advances the simulation by `dt` seconds (Update calls it with the frame time).
  void Simulate(float dt);

  void Awake() override;
  void Update() override;
  void Collect(RenderQueue& queue) override;
  Bounds worldBounds() const override;
  void Fields(FieldVisitor& v) override;

 private:
  struct Particle {
    Vec3 position;  // world or local space, per worldSpace
    Vec3 velocity;
    Color color;
    float age;
    float lifetime;
    float size;
  };
  void Spawn();
  std::vector<Particle> particles_;
  std::string preset_;
  bool playing_ = false;
  float time_ = 0.0f;
  float emitAccumulator_ = 0.0f;
  Random random_;
  bool seeded_ = false;
};

}  // namespace engine
