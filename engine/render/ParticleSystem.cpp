/*
 * Simulates short-lived particles on the CPU and streams them as camera-facing quads. Play and
 * Simulate decide how many particles are due, Emit applies the cap, and Spawn fills in each one.
 * Simulate ages and moves the live ones, and Collect turns them into six vertices apiece. Particle
 * positions are in world or emitter space according to worldSpace, which is read at spawn, draw
 * and bounds time, so changing it while particles live reinterprets their positions.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Quoted.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TextureLibrary.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(ParticleSystem);

// Each known branch calls base() first, so nothing from an earlier preset lingers; an unknown name
// returns before any field changes. Live particles, the play state, maxParticles, playOnAwake and
// useUnscaledTime are left alone.
bool ParticleSystem::ApplyPreset(const std::string& name) {
  // Back to the defaults of the fields, then the preset's own values.
  auto base = [&] {
    duration = 1, looping = false, startLifetime = 1, startSpeed = 5;
    startSize = 0.2f, startColor = Color(1.0f), gravityModifier = 0, emissionRate = 0;
    burstCount = 20, shapeRadius = 0.1f, coneAngle = 180, worldSpace = true;
    endSizeFactor = 1, fadeOut = true, orbitSpeed = 0, drag = 0;
  };
  if (name == "Blood") {
    base();
    startColor = Color(0.75f, 0.02f, 0.02f, 1), startSpeed = 6, startSize = 0.25f, startLifetime = 0.8f;
    gravityModifier = 1.5f, burstCount = 40, coneAngle = 70, endSizeFactor = 0.5f, drag = 0.5f;
  } else if (name == "Coins") {
    base();
    startColor = Color(1.0f, 0.82f, 0.1f, 1), startSpeed = 7, startSize = 0.35f, startLifetime = 1.0f;
    gravityModifier = 1.2f, burstCount = 25, coneAngle = 40, fadeOut = false;
  } else if (name == "Sparks") {
    base();
    startColor = Color(1.0f, 0.75f, 0.25f, 1), startSpeed = 9, startSize = 0.08f, startLifetime = 0.3f;
    gravityModifier = 0.8f, burstCount = 0, emissionRate = 60, looping = true, coneAngle = 60,
    endSizeFactor = 0.2f;
  } else if (name == "Whirl") {
    base();
    // With no start speed, the motion comes from the orbit: 720° per second over at most 0.5 s is
    // up to one full turn.
    startColor = Color(0.8f, 0.95f, 1.0f, 0.8f), startSpeed = 0, startSize = 0.3f, startLifetime = 0.5f;
    burstCount = 0, emissionRate = 80, looping = true, shapeRadius = 1.5f, worldSpace = false,
    orbitSpeed = 720;
  } else if (name == "Cash") {
    base();
    startColor = Color(0.3f, 0.85f, 0.3f, 1), startSpeed = 6, startSize = 0.3f, startLifetime = 1.2f;
    gravityModifier = 1.0f, burstCount = 30, coneAngle = 45, fadeOut = false;
  } else if (name == "Confetti") {
    base();
    startSpeed = 8, startSize = 0.15f, startLifetime = 2.0f, gravityModifier = 0.6f, burstCount = 60,
    coneAngle = 30, drag = 1.0f;
  } else if (name == "Upgrade") {
    base();
    startColor = Color(0.4f, 1.0f, 0.5f, 1), startSpeed = 3, startSize = 0.25f, startLifetime = 0.8f,
    burstCount = 30, coneAngle = 20, shapeRadius = 0.6f, endSizeFactor = 0.3f;
  } else {
    return false;
  }
  preset_ = name;
  return true;
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

// Live particles stay; only the cycle clock and the fractional emission restart before the burst.
void ParticleSystem::Play() {
  playing_ = true;
  time_ = 0.0f;
  emitAccumulator_ = 0.0f;
  Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

// Particles over the cap are dropped, not postponed: with 290 alive and a cap of 300, Emit(40)
// adds 10. A negative cap counts as 0.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(maxParticles, 0); ++i) Spawn();
}

void ParticleSystem::Spawn() {
  // Seeded on the first spawn from the instance id, so emitters with different ids do not move in
  // step.
  if (!seeded_) {
    random_.Seed(InstanceId() * 0x9E3779B97F4A7C15ull + 1);
    seeded_ = true;
  }
  // A direction within coneAngle of +Y, then a start point within the sphere.
  const float cosMax = std::cos(math::Clamp(coneAngle, 0.0f, 180.0f) * math::kDeg2Rad);
  // An even draw of the cosine, not of the angle, spreads directions evenly over the cap instead
  // of crowding them at the pole. A coneAngle of 60 draws from 0.5 to 1, and 180 from -1 to 1, the
  // whole sphere.
  const float cz = random_.Range(cosMax, 1.0f);
  const float phi = random_.Range(0.0f, 2.0f * math::kPi);
  const float sz = std::sqrt(std::max(0.0f, 1.0f - cz * cz));
  Vec3 dir(sz * std::cos(phi), cz, sz * std::sin(phi));
  Vec3 offset(random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f));
  // Points in the corners of the cube, such as (1, 1, 1) with length 1.73, are pulled back onto
  // the unit sphere.
  if (glm::length(offset) > 1.0f) offset = glm::normalize(offset);
  offset *= shapeRadius;
  if (orbitSpeed != 0.0f) offset = Vec3(std::cos(phi), 0.0f, std::sin(phi)) * shapeRadius;  // on the ring
  Particle p{};
  // World-space particles take the emitter's pose once, at birth, and then stay behind when it
  // moves. Local ones get the model matrix at draw time instead.
  if (worldSpace && gameObject()) {
    const Quat rot = transform()->rotation();
    p.position = transform()->position() + rot * offset;
    p.velocity = rot * dir * startSpeed;
  } else {
    p.position = offset;
    p.velocity = dir * startSpeed;
  }
  // White here because Collect multiplies startColor in, so changing startColor also recolours
  // live particles.
  p.color = Color(1.0f);
  p.age = 0.0f;
  // The floor keeps the age / lifetime division in Collect defined when startLifetime is 0.
  p.lifetime = std::max(startLifetime * random_.Range(0.8f, 1.0f), 1e-3f);
  p.size = startSize * random_.Range(0.7f, 1.0f);
  particles_.push_back(p);
}

void ParticleSystem::Update() { Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void ParticleSystem::Simulate(float dt) {
  // Written as a negation so that a NaN step is rejected too.
  if (!(dt > 0.0f)) return;
  // Age and move what lives, then emit: new particles start this frame at age 0.
  const Vec3 gravity = Vec3(0, -9.81f, 0) * gravityModifier;
  // Clamped at 0 because a long step would otherwise reverse the velocity: drag 20 with dt 0.1
  // gives -1.
  const float keep = drag > 0.0f ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  const float orbit = orbitSpeed * math::kDeg2Rad * dt;
  const float co = std::cos(orbit), so = std::sin(orbit);
  size_t live = 0;
  // Compacts in place: survivors slide down over the dead in their old order. live never passes i,
  // so no unread particle is overwritten.
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity = p.velocity * keep + gravity * dt;
    p.position += p.velocity * dt;
    if (orbit != 0.0f)
      p.position =
          Vec3(p.position.x * co - p.position.z * so, p.position.y, p.position.x * so + p.position.z * co);
    particles_[live++] = p;
  }
  particles_.resize(live);
  // Checked after the move loop so that particles already in the air finish their flight once
  // emission ends.
  if (!playing_) return;
  time_ += dt;
  // The fraction carries over between frames, so the rate holds at any frame time: 60 per second
  // at 0.016 s adds 0.96, giving 0 particles, then 1.92, giving 1 and leaving 0.92.
  emitAccumulator_ += emissionRate * dt;
  const int n = static_cast<int>(emitAccumulator_);
  emitAccumulator_ -= static_cast<float>(n);
  Emit(n);
  if (time_ >= duration) {
    // Looping keeps the overshoot: a time of 1.1 with duration 1 goes on from 0.1. A step spanning
    // several cycles still fires one burst. The duration test keeps zero out of fmod.
    if (looping && duration > 0.0f) {
      time_ = std::fmod(time_, duration);
      Emit(burstCount);
    } else {
      playing_ = false;
    }
  }
}

void ParticleSystem::Collect(RenderQueue& queue) {
  if (particles_.empty()) return;
  const Material* mat = materials_.empty() ? nullptr : materials_[0].get();
  static const std::shared_ptr<Texture> soft = TextureLibrary::Get("SoftDot");
  const Texture* tex = mat && mat->mainTexture() ? mat->mainTexture().get() : soft.get();
  const Color tint = (mat ? mat->color() : Color(1.0f)) * color * startColor;
  const Mat4& model = transform()->localToWorldMatrix();
  const float scale = worldSpace ? 1.0f : glm::length(Vec3(model[0]));
  const Vec3 right = queue.view().right, up = queue.view().up;
  // Exactly six vertices per particle must be written below, matching the count reserved here.
  StreamVertex* v = queue.AddStream(tex, particles_.size() * 6);
  for (const Particle& p : particles_) {
    const float t = p.age / p.lifetime;
    // Half the edge, because corners are offset both ways from the centre. Size 0.2 with
    // endSizeFactor 0.5 at mid-life gives 0.5 * 0.2 * 0.75 = 0.075.
    const float half = 0.5f * p.size * scale * math::LerpUnclamped(1.0f, endSizeFactor, t);
    Color c = p.color * tint;
    if (fadeOut) c.w *= 1.0f - t;
    const Vec3 centre = worldSpace ? p.position : Vec3(model * Vec4(p.position, 1.0f));
    const Vec3 r = right * half, u = up * half;
    const Vec3 a = centre - r - u, b = centre + r - u, cc = centre + r + u, d = centre - r + u;
    *v++ = {a, {0, 0}, c};
    *v++ = {b, {1, 0}, c};
    *v++ = {cc, {1, 1}, c};
    *v++ = {a, {0, 0}, c};
    *v++ = {cc, {1, 1}, c};
    *v++ = {d, {0, 1}, c};
  }
}

Bounds ParticleSystem::worldBounds() const {
  Bounds b;
  // Starts from the emitter, so a system without particles yields a point there.
  b.min = b.max = transform()->position();
  const Mat4& model = transform()->localToWorldMatrix();
  for (const Particle& p : particles_)
    b.Encapsulate(worldSpace ? p.position : Vec3(model * Vec4(p.position, 1.0f)));
  return b;
}

void ParticleSystem::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  // The preset comes first so that explicit values listed after it win.
  std::string preset = preset_;
  v("preset", preset);
  // Runs only when the visitor changed the name; reapplying the same preset would wipe values set
  // by hand. An unknown name is still stored, so visiting it again does not warn again.
  if (preset != preset_ && !ApplyPreset(preset)) {
    Log::Warningf("render: unknown particle preset {}", Quoted(preset));
    preset_ = preset;
  }
  v("duration", duration);
  v("looping", looping);
  v("playOnAwake", playOnAwake);
  v("startLifetime", startLifetime);
  v("startSpeed", startSpeed);
  v("startSize", startSize);
  v("startColor", startColor);
  v("gravityModifier", gravityModifier);
  v("emissionRate", emissionRate);
  v("burstCount", burstCount);
  v("shapeRadius", shapeRadius);
  v("coneAngle", coneAngle);
  v("maxParticles", maxParticles);
  v("worldSpace", worldSpace);
  v("useUnscaledTime", useUnscaledTime);
  v("endSizeFactor", endSizeFactor);
  v("fadeOut", fadeOut);
  v("orbitSpeed", orbitSpeed);
  v("drag", drag);
}

}  // namespace engine
