// Particles, trails and blend shapes keep and age their state headless.
#include "engine/content/ContentLoader.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

using EffectsTest = RenderFixture;

// Builds a burst system that the caller starts with Play(). The duration of 0.1 s is shorter than
// the lifetimes used here, so a non-looping system stops emitting while its particles are still
// alive.
ParticleSystem* MakeBurst(int count, float lifetime) {
  GameObject* go = GameObject::Create("Burst");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->burstCount = count;
  ps->startLifetime = lifetime;
  ps->duration = 0.1f;
  return ps;
}

TEST_F(EffectsTest, BurstParticlesLiveTheirLifetime) {
  ParticleSystem* ps = MakeBurst(30, 1.0f);
  ps->Play();
  // The burst exists as soon as Play() returns, before a frame has run.
  EXPECT_EQ(ps->particleCount(), 30);
  for (int i = 0; i < 30; ++i) rt.Frame(1.0f / 60);  // 0.5 s
  EXPECT_EQ(ps->particleCount(), 30) << "lifetimes are 0.8..1 s";
  EXPECT_FALSE(ps->isPlaying()) << "a non-looping system stops after its duration";
  EXPECT_TRUE(ps->HasParticles());
  // 30 + 31 frames make 61/60 s. Stopping at 60 would land right on the longest lifetime, where
  // rounding decides.
  for (int i = 0; i < 31; ++i) rt.Frame(1.0f / 60);  // past 1 s
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->HasParticles());
}

TEST_F(EffectsTest, StopLetsParticlesFinishAndStopTrueClears) {
  ParticleSystem* ps = MakeBurst(10, 1.0f);
  ps->looping = true;
  ps->emissionRate = 60;
  ps->Play();
  rt.Frame(0.1f);
  // At 60 per second a 0.1 s frame is worth about 6 particles on top of the burst's 10. The exact
  // number does not matter; it is the baseline for the check after Stop().
  const int before = ps->particleCount();
  EXPECT_GT(before, 10);
  ps->Stop();
  rt.Frame(0.1f);
  EXPECT_EQ(ps->particleCount(), before) << "no new ones, old ones still alive";
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(EffectsTest, LoopingSystemKeepsEmittingAndRespectsTheCap) {
  ParticleSystem* ps = MakeBurst(5, 0.2f);
  ps->looping = true;
  // With lifetimes up to 0.2 s this rate would keep far more than 50 alive, so the cap is what
  // sets the count. The 2 s run spans many lifetimes, so places freed by dying particles must be
  // filled again.
  ps->emissionRate = 1000;
  ps->maxParticles = 50;
  ps->Play();
  for (int i = 0; i < 120; ++i) rt.Frame(1.0f / 60);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 50);
}

TEST_F(EffectsTest, PlayAgainFiresANewBurst) {
  ParticleSystem* ps = MakeBurst(8, 1.0f);
  ps->Play();
  // The second call adds to the particles already alive instead of replacing them: 8 + 8 = 16.
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 16);
}

TEST_F(EffectsTest, UnscaledSystemsRunInSlowMotion) {
  ParticleSystem* scaled = MakeBurst(5, 0.5f);
  ParticleSystem* unscaled = MakeBurst(5, 0.5f);
  unscaled->useUnscaledTime = true;
  scaled->Play();
  unscaled->Play();
  Time::SetTimeScale(0.2f);
  // 40 frames are 0.67 s of unscaled time, past the 0.5 s lifetime, but only 0.13 s at a scale of
  // 0.2, so the scaled particles are all still alive.
  for (int i = 0; i < 40; ++i) rt.Frame(1.0f / 60);
  // The scale is set through a static call, not on this test's objects, so the test puts it back
  // itself.
  Time::SetTimeScale(1.0f);
  EXPECT_EQ(unscaled->particleCount(), 0);
  EXPECT_EQ(scaled->particleCount(), 5);
}

TEST_F(EffectsTest, PresetsAndStartColour) {
  GameObject* go = GameObject::Create("Fx");
  auto* ps = go->AddComponent<ParticleSystem>();
  for (const char* name : {"Blood", "Coins", "Sparks", "Whirl", "Cash", "Confetti", "Upgrade"}) {
    EXPECT_TRUE(ps->ApplyPreset(name)) << name;
    EXPECT_EQ(ps->preset(), name);
  }
  // A refused name must leave the last applied preset in place.
  EXPECT_FALSE(ps->ApplyPreset("Nope"));
  EXPECT_EQ(ps->preset(), "Upgrade");
  ps->SetStartColor(Color(0, 0, 1, 1));
  EXPECT_EQ(ps->startColor, Color(0, 0, 1, 1));
}

TEST_F(EffectsTest, PlayOnAwakeStartsACopyOfATemplate) {
  GameObject* t = GameObject::Create("Coins");
  auto* ps = t->AddComponent<ParticleSystem>();
  ps->ApplyPreset("Coins");
  ps->playOnAwake = true;
  // The copy has to start by itself during Instantiate: the checks below run with no Play() and no
  // frame, yet expect the full burst.
  GameObject* copy = Instantiate(t);
  auto* cps = copy->GetComponent<ParticleSystem>();
  EXPECT_TRUE(cps->isPlaying());
  EXPECT_EQ(cps->preset(), "Coins");
  EXPECT_EQ(cps->particleCount(), cps->burstCount);
}

// The minimum distance of 0.1 is smaller than the steps of 0.5 and more that the tests take, so
// each move followed by a frame lays a point, while standing still lays none.
TrailRenderer* MakeTrail(float time) {
  GameObject* go = GameObject::Create("Blade");
  auto* t = go->AddComponent<TrailRenderer>();
  t->time = time;
  t->minVertexDistance = 0.1f;
  return t;
}

TEST_F(EffectsTest, TrailPointsFollowTheObjectAndExpire) {
  TrailRenderer* trail = MakeTrail(0.5f);
  for (int i = 0; i < 10; ++i) {
    trail->transform()->SetPosition(Vec3(0, 0, i * 0.5f));
    rt.Frame(0.05f);
  }
  // The first point is 9 × 0.05 = 0.45 s old by now, just inside the 0.5 s lifetime, so none of
  // the ten has expired. Index 9 is the newest point, at 9 × 0.5 = 4.5.
  EXPECT_EQ(trail->positionCount(), 10);
  EXPECT_EQ(trail->GetPosition(9), Vec3(0, 0, 4.5f));
  // Standing still adds nothing; after the lifetime only the object's own point is left.
  for (int i = 0; i < 12; ++i) rt.Frame(0.05f);
  // The 12 frames add 0.6 s, longer than the lifetime. This must be an ASSERT because the next
  // line reads point 0.
  ASSERT_EQ(trail->positionCount(), 1);
  EXPECT_EQ(trail->GetPosition(0), Vec3(0, 0, 4.5f));
}

TEST_F(EffectsTest, TrailClearAndEmitting) {
  // Ten seconds is far longer than the test runs, so points can go away through Clear() but not
  // through age.
  TrailRenderer* trail = MakeTrail(10.0f);
  for (int i = 0; i < 5; ++i) {
    trail->transform()->SetPosition(Vec3(i, 0, 0));
    rt.Frame(0.02f);
  }
  EXPECT_EQ(trail->positionCount(), 5);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  trail->emitting = false;
  // The jump is well past the minimum distance, so the emitting flag alone holds the point back.
  trail->transform()->SetPosition(Vec3(10, 0, 0));
  rt.Frame(0.02f);
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(EffectsTest, TrailWithInfiniteLifetimeKeepsItsPoints) {
  // A lifetime of |1 / speed| is infinite for a runner standing still.
  TrailRenderer* trail = MakeTrail(std::abs(1.0f / 0.0f));
  trail->transform()->SetPosition(Vec3(1, 0, 0));
  rt.Frame(0.02f);
  for (int i = 0; i < 100; ++i) rt.Frame(0.1f);
  EXPECT_EQ(trail->positionCount(), 1);
}

TEST_F(EffectsTest, TrailShorterLifetimeDropsOldPointsAtOnce) {
  TrailRenderer* trail = MakeTrail(10.0f);
  for (int i = 0; i < 5; ++i) {
    trail->transform()->SetPosition(Vec3(i, 0, 0));
    rt.Frame(0.1f);
  }
  // The five points are 0.4, 0.3, 0.2, 0.1 and 0 s old, and a limit of 0.25 leaves the last three.
  // The frame of zero length ages nothing, so the drop comes from the new lifetime.
  trail->time = 0.25f;
  rt.Frame(0.0f);
  EXPECT_EQ(trail->positionCount(), 3) << "the points of the last 0.25 s remain";
}

TEST_F(EffectsTest, BatteryBlendShapeDrainsTheBar) {
  GameObject* go = GameObject::Create("Battery");
  auto* r = go->AddComponent<SkinnedMeshRenderer>();
  r->SetSharedMesh(MeshLibrary::Get("Box"));
  // One offset per vertex. The upper vertices move down by 1, so at full weight the top of the box
  // goes from 0.5 to -0.5, level with its bottom.
  std::vector<Vec3> deltas(r->sharedMesh()->positions.size(), Vec3(0.0f));
  for (size_t i = 0; i < deltas.size(); ++i)
    if (r->sharedMesh()->positions[i].y > 0) deltas[i].y = -1.0f;
  ASSERT_EQ(r->AddBlendShape("Empty", deltas), 0);
  // A list that does not have one offset for each vertex is refused with -1.
  EXPECT_EQ(r->AddBlendShape("Wrong", {Vec3(0.0f)}), -1);
  EXPECT_EQ(r->GetBlendShapeIndex("Empty"), 0);
  // Asks for the deformed mesh on each call, so it sees the weight set just before. The start of
  // -10 lies below every vertex of the box.
  auto topY = [&] {
    float y = -10;
    for (auto& p : r->deformedMesh()->positions) y = std::max(y, p.y);
    return y;
  };
  EXPECT_FLOAT_EQ(topY(), 0.5f);
  // Weights are percentages: 50 applies half of the offset, 0.5 - 0.5 = 0.
  r->SetBlendShapeWeight(0, 50);
  EXPECT_FLOAT_EQ(topY(), 0.0f);
  // Weights are held to 0..100, so 250 acts as 100 and the -5 below as 0.
  r->SetBlendShapeWeight(0, 250);
  EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 100);
  EXPECT_FLOAT_EQ(topY(), -0.5f);
  r->SetBlendShapeWeight(0, -5);
  EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 0);
  r->SetBlendShapeWeight(7, 30);  // unknown shapes are ignored
  EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(7), 0);
}

TEST_F(EffectsTest, BatteryPresetFromContentCopiesWithItsWeight) {
  ContentErrors errors;
  // The text names no mesh or shape: the preset has to supply the "Empty" shape that the weight of
  // 40 applies to.
  GameObject* t = ContentLoader::LoadTemplateText(R"({"name": "Battery", "components": [
      {"type": "SkinnedMeshRenderer", "materials": ["Fill"], "preset": "Battery", "weights": [40]}]})",
                                                  "templates/battery.json", &errors);
  ASSERT_NE(t, nullptr) << (errors.messages.empty() ? "" : errors.messages[0]);
  GameObject* go = Instantiate(t);
  auto* r = go->GetComponent<SkinnedMeshRenderer>();
  ASSERT_EQ(r->blendShapeCount(), 1);
  EXPECT_EQ(r->GetBlendShapeIndex("Empty"), 0);
  EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 40);
  r->SetBlendShapeWeight(0, 100);
  float top = -10;
  for (auto& p : r->deformedMesh()->positions) top = std::max(top, p.y);
  EXPECT_LT(top, -0.45f) << "an empty battery's bar is down at the bottom";
  // Copied from the live object and not from the template, so the weight set at run time, 100,
  // must carry over and not the loaded 40.
  GameObject* copy = Instantiate(go);
  auto* cr = copy->GetComponent<SkinnedMeshRenderer>();
  ASSERT_EQ(cr->blendShapeCount(), 1);
  EXPECT_FLOAT_EQ(cr->GetBlendShapeWeight(0), 100);
}

TEST_F(EffectsTest, NothingIsDrawnOrBrokenWithoutAContext) {
  MakeCamera(Vec3(0, 0, -5));
  MeshRenderer* r = MakeShape("Box", Vec3(0.0f), Material::Create("M"));
  ParticleSystem* ps = MakeBurst(5, 1.0f);
  ps->Play();
  // Three frames are 0.05 s, far below the shortest lifetime, so a count of 5 shows that frames
  // without a context neither fail nor lose particles.
  for (int i = 0; i < 3; ++i) rt.Frame(1.0f / 60);
  EXPECT_TRUE(r->Enabled());
  EXPECT_EQ(ps->particleCount(), 5);
  EXPECT_TRUE(Screenshot::Capture().rgba.empty());
}

}  // namespace
}  // namespace engine::test
