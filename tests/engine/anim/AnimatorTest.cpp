/*
 * Drives Animator components one frame at a time and checks the state, pose and object transform
 * that come out. Most tests build a rigged object, set bools or triggers, run frames and read the
 * state name back, because a parameter only moves the state when a frame runs. Playing a state by
 * name takes effect at once. The controller tests parse JSON or fetch controllers by name without
 * running frames, and the one that swaps the content root has to restore it and the controller
 * cache for the tests that follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/anim/AnimationClips.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/CharacterRig.h"

namespace engine::anim {
namespace {

// gtest builds a new fixture for each test, so scene objects and parameters start fresh.
// Controllers are fetched through a static cache, which outlives a fixture.
class AnimatorTest : public ::testing::Test {
 protected:
  // The rig is built before the Animator is added, so its parts already hang under the object. The
  // controller name is assigned after AddComponent and so cannot be known while the component is
  // being added.
  Animator* Character(const char* controller, const char* style = "Runner") {
    GameObject* go = GameObject::Create(style);
    CharacterRig::Build(go, style);
    auto* a = go->AddComponent<Animator>();
    a->controller = controller;
    return a;
  }
  // At the default step 60 frames make one second, so the counts below are clip times: 15 frames
  // are 0.25 s.
  void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) rt.Frame(dt);
  }
  // The path is relative to the animator's object and must exist in the rig, since the found
  // transform is used directly.
  static Quat LocalRotation(Animator* a, const char* path) {
    return a->transform()->Find(path)->localRotation();
  }

  // As a fixture member it exists before a test body creates its first object and lives until that
  // body has ended.
  Runtime rt;
};

TEST_F(AnimatorTest, BoolParametersMoveTheZombieBetweenStates) {
  Animator* a = Character("Zombie", "Zombie");
  // The default state is already reported before the first frame has run.
  EXPECT_EQ(a->currentStateName(), "Idle");
  a->SetBool("Walk", true);
  Frames(1);
  EXPECT_EQ(a->currentStateName(), "Walk");
  a->SetBool("Run", true);  // Run outranks Walk
  Frames(1);
  EXPECT_EQ(a->currentStateName(), "Run");
  a->SetBool("Run", false);
  Frames(1);
  // Walk was never cleared, so dropping Run falls back to Walk and not to Idle.
  EXPECT_EQ(a->currentStateName(), "Walk");
  a->SetBool("Walk", false);
  a->SetBool("Talk", true);
  Frames(1);
  EXPECT_EQ(a->currentStateName(), "Talk");
  a->SetBool("Talk", false);
  Frames(1);
  EXPECT_EQ(a->currentStateName(), "Idle");
  EXPECT_FALSE(a->GetBool("Walk"));
}

TEST_F(AnimatorTest, RunnerFlagsFollowTheirPriority) {
  Animator* a = Character("Runner");
  struct Step {
    std::vector<std::pair<const char*, bool>> set;
    const char* state;
  } steps[] = {
      {{{"Run", true}}, "Run"},
      {{{"RAttack", true}, {"Attack", true}}, "AttackRight"},
      {{{"RAttack", false}, {"LAttack", true}}, "AttackLeft"},
      {{{"Jumping", true}}, "JumpSpin"},
      {{{"JumpingAttack", true}}, "JumpAttack"},
      {{{"JumpingAttack", false}, {"Jumping", false}, {"Fall", true}}, "Fall"},
      {{{"Fall", false}, {"Naruto", true}, {"LAttack", false}, {"Attack", false}}, "Naruto"},
      {{{"Naruto", false}, {"BossAttack", true}}, "BossAttack"},
      {{{"BossAttack", false}, {"Run", false}}, "Idle"},
  };
  // Flags carry over from row to row, so each row lists only what changes. In the "Fall" row Run,
  // Attack and LAttack are still true, which proves that Fall outranks them. The "Naruto" row
  // clears the attack flags but leaves Run set, so Naruto must beat Run.
  for (const Step& s : steps) {
    // The whole row is set before the single frame, so the transitions see the combination and
    // never a half-applied one.
    for (auto& [name, value] : s.set) a->SetBool(name, value);
    Frames(1);
    EXPECT_EQ(a->currentStateName(), s.state);
  }
}

TEST_F(AnimatorTest, TriggersAreConsumedByTheTransitionThatUsesThem) {
  Animator* a = Character("Runner");
  a->SetBool("Run", true);
  Frames(1);
  a->SetTrigger("Die");
  // Setting a trigger only stores it; the next frame's transition takes it.
  EXPECT_TRUE(a->IsTriggerSet("Die"));
  Frames(1);
  EXPECT_EQ(a->currentStateName(), "Die");
  EXPECT_FALSE(a->IsTriggerSet("Die")) << "consumed";
  // Dead runners ignore flags and a dance: the trigger stays set as nothing took it.
  a->SetTrigger("Dance");
  Frames(5);
  EXPECT_EQ(a->currentStateName(), "Die");
  EXPECT_TRUE(a->IsTriggerSet("Dance"));
  a->ResetTrigger("Dance");
  EXPECT_FALSE(a->IsTriggerSet("Dance"));
}

TEST_F(AnimatorTest, DanceStaysAfterItsTriggerIsGone) {
  Animator* a = Character("Runner");
  a->SetTrigger("Dance");
  // Half a second, far beyond the frame that takes the trigger, so the state has to hold without
  // it.
  Frames(30);
  EXPECT_EQ(a->currentStateName(), "Dance");
}

TEST_F(AnimatorTest, BossHitSideAndExitBackToIdle) {
  Animator* a = Character("Boss", "Boss");
  // HitLeft only picks the side, while the Hit trigger starts the reaction.
  a->SetBool("HitLeft", true);
  a->SetTrigger("Hit");
  Frames(1);
  EXPECT_EQ(a->currentStateName(), "HitLeft");
  Frames(10);
  a->SetTrigger("Hit");  // a new hit restarts the state
  Frames(1);
  EXPECT_EQ(a->currentStateName(), "HitLeft");
  // Ten frames had brought the 0.4 s clip to about 0.42. One frame after a restart it is near
  // 0.04, so a value under 0.2 can only come from starting again.
  EXPECT_LT(a->normalizedTime(), 0.2f);
  Frames(40);  // the 0.4 s clip ends
  // HitLeft is still true here, so the flag alone must not start another hit.
  EXPECT_EQ(a->currentStateName(), "Idle");
  a->SetBool("HitLeft", false);
  a->SetTrigger("Hit");
  Frames(1);
  EXPECT_EQ(a->currentStateName(), "HitRight");
}

TEST_F(AnimatorTest, SpeedZeroFreezesThePose) {
  Animator* a = Character("Runner");
  a->SetBool("Run", true);
  Frames(20);
  a->speed = 0;
  // One frame at speed zero comes before the reading, so the reference pose is itself a frozen one
  // and the comparison can be exact.
  Frames(1);
  const Quat frozen = LocalRotation(a, "Hips/LegL");
  Frames(20);
  EXPECT_EQ(LocalRotation(a, "Hips/LegL"), frozen);
  a->speed = 1;
  Frames(5);
  EXPECT_NE(LocalRotation(a, "Hips/LegL"), frozen);
}

TEST_F(AnimatorTest, TransitionsBlendThePoses) {
  Animator* a = Character("Character");
  // Gives the blend a known pose to start from.
  a->Play("Idle");
  Frames(1);
  a->CrossFade("JumpSpin", 0.5f);  // arms out at ±85° about Z
  Frames(15);                      // a quarter second: half way
  EXPECT_TRUE(a->IsInTransition());
  const float half = std::abs(math::EulerAngles(a->pose()[RigPart::ArmR].rotation).z);
  // 45 frames in all are 0.75 s, past the 0.5 s blend.
  Frames(30);
  EXPECT_FALSE(a->IsInTransition());
  const float full = std::abs(math::EulerAngles(a->pose()[RigPart::ArmR].rotation).z);
  EXPECT_NEAR(full, 85, 0.5f);
  // Half way to 85° is about 42°. The wide bounds allow for the start pose's own arm angle and
  // still rule out a jump to either end.
  EXPECT_GT(half, 20);
  EXPECT_LT(half, 70);
}

TEST_F(AnimatorTest, PlayNamedStatesOfAPadAndSquashItsObject) {
  // The pad has no rig, so its clips animate the scale of the object itself.
  GameObject* pad = GameObject::Create("Pad");
  auto* a = pad->AddComponent<Animator>();
  a->controller = "UpgradePad";
  a->Play("Open");
  EXPECT_TRUE(a->IsInState("Open"));
  Frames(20);
  EXPECT_GT(pad->transform()->localScale().x, 1.01f);
  a->Play("Idle");
  Frames(1);
  EXPECT_FLOAT_EQ(pad->transform()->localScale().x, 1.0f);
  // Capturing starts before the bad call so that its message is counted. An unknown name leaves
  // the current state running.
  LogCapture log;
  a->Play("Closed");
  EXPECT_TRUE(a->IsInState("Idle"));
  EXPECT_EQ(log.CountContaining("no state \"Closed\""), 1);
}

TEST_F(AnimatorTest, JumpPadTriggerPlaysOnceAndReturns) {
  GameObject* pad = GameObject::Create("JumpPad");
  // Away from the origin, so a clip that wrote a zero position would show.
  pad->transform()->SetPosition(Vec3(3, 0, 7));
  auto* a = pad->AddComponent<Animator>();
  a->controller = "JumpPad";
  a->SetTrigger("Jump");
  Frames(10);
  EXPECT_EQ(a->currentStateName(), "Jump");
  EXPECT_NE(pad->transform()->localScale().y, 1.0f);
  // 50 frames in all, about 0.83 s, and the state goes back without another parameter being set.
  Frames(40);
  EXPECT_EQ(a->currentStateName(), "Idle");
  EXPECT_EQ(pad->transform()->position(), Vec3(3, 0, 7)) << "object clips leave the position alone";
}

TEST_F(AnimatorTest, CharacterClipsLeaveTheAnimatorObjectAlone) {
  Animator* a = Character("Runner");
  // With a rig the motion belongs to the parts below; the object's own position stays free for
  // whoever moves the character.
  a->transform()->SetPosition(Vec3(1, 2, 3));
  a->SetBool("Run", true);
  Frames(10);
  EXPECT_EQ(a->transform()->position(), Vec3(1, 2, 3));
  EXPECT_EQ(a->transform()->localScale(), Vec3(1.0f));
}

TEST_F(AnimatorTest, EveryParameterTheGameUsesIsUnderstood) {
  struct Case {
    const char* controller;
    std::vector<const char*> parameters;
  } cases[] = {
      {"Runner",
       {"Run", "Fall", "Attack", "LAttack", "RAttack", "Jumping", "JumpingAttack", "Naruto", "BossAttack",
        "Die", "Dance"}},
      {"Zombie", {"Walk", "Run", "Talk"}},
      {"JumpPad", {"Jump"}},
      {"Boss", {"Hit", "HitLeft"}},
      {"BossFigure", {"Yell"}},
  };
  // FindParameter gives an index, and a negative one means the name is missing. A parameter
  // renamed in a controller fails here with the controller and name in the message.
  for (const Case& c : cases) {
    auto ctrl = AnimatorController::Get(c.controller);
    ASSERT_NE(ctrl, nullptr) << c.controller;
    for (const char* p : c.parameters) EXPECT_GE(ctrl->FindParameter(p), 0) << c.controller << "." << p;
  }
  // This controller is played by state name, so its states are checked in place of parameters.
  auto pads = AnimatorController::Get("UpgradePad");
  EXPECT_GE(pads->FindState("Open"), 0);
  EXPECT_GE(pads->FindState("Idle"), 0);
}

TEST_F(AnimatorTest, UnknownParametersWarnOnceAndChangeNothing) {
  Animator* a = Character("Zombie", "Zombie");
  LogCapture log;
  a->SetBool("Fly", true);
  a->SetBool("Fly", true);
  // Had this set the bool by mistake, the frame below would move the zombie to Walk.
  a->SetTrigger("Walk");  // a bool, not a trigger
  Frames(1);
  EXPECT_EQ(log.CountContaining("no parameter \"Fly\""), 1);
  EXPECT_EQ(log.CountContaining("is a bool, not a trigger"), 1);
  EXPECT_EQ(a->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ControllerErrorsNameTheField) {
  std::vector<std::string> errors;
  // One source holds five mistakes, two of them in the same transition. Parse must go on after the
  // first, add a message for each with the path of its field, and return null.
  auto c = AnimatorController::Parse(R"({
    "parameters": {"Go": "bool", "Fire": "trigger", "X": "float"},
    "states": [{"name": "A", "clip": "Idle"}, {"name": "B", "clip": "Moonwalk"}],
    "transitions": [{"from": "A", "to": "C", "when": ["Go"]}, {"from": "A", "to": "B", "when": ["!Fire", "Nope"]}]
  })",
                                     "Bad", "content/animators/Bad.json", errors);
  EXPECT_EQ(c, nullptr);
  // Looks through all messages, so the order in which they are reported does not matter.
  auto has = [&](const std::string& fragment) {
    for (auto& e : errors)
      if (e.find(fragment) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("content/animators/Bad.json: parameters.X:"));
  EXPECT_TRUE(has("states[1].clip: unknown clip \"Moonwalk\""));
  EXPECT_TRUE(has("transitions[0].to: unknown state \"C\""));
  EXPECT_TRUE(has("transitions[1].when: a trigger cannot be negated"));
  EXPECT_TRUE(has("transitions[1].when: unknown parameter \"Nope\""));
  errors.clear();
  EXPECT_EQ(AnimatorController::Parse("{\"states\": []}", "E", "e.json", errors), nullptr);
  EXPECT_EQ(AnimatorController::Parse("not json", "E", "e.json", errors), nullptr);
}

TEST_F(AnimatorTest, ContentFileReplacesABuiltInAndABadOneFallsBack) {
  const auto root = std::filesystem::temp_directory_path() / "sawdash-anim-content";
  std::filesystem::create_directories(root / "animators");
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // Get reads it.
  std::ofstream(root / "animators" / "Zombie.json")
      << R"({"parameters": {"Walk": "bool"}, "defaultState": "Stand",
    "states": [{"name": "Stand", "clip": "ZombieIdle"}, {"name": "Walk", "clip": "ZombieWalk"}],
    "transitions": [{"from": "*", "to": "Walk", "when": ["Walk"]}, {"from": "*", "to": "Stand"}]})";
  std::ofstream(root / "animators" / "Boss.json") << R"({"states": 3})";
  const auto oldRoot = ContentLoader::Root();
  ContentLoader::SetRoot(root);
  // Without this a controller cached by an earlier test would be returned and the files never
  // read.
  AnimatorController::ClearCache();
  LogCapture log;
  auto zombie = AnimatorController::Get("Zombie");
  auto boss = AnimatorController::Get("Boss");
  // Root, cache and folder are put back before the first ASSERT, which would leave the test early
  // and let the temporary content leak into later tests. The two controllers fetched above stay in
  // use after the cache is cleared.
  ContentLoader::SetRoot(oldRoot);
  AnimatorController::ClearCache();
  std::filesystem::remove_all(root);
  ASSERT_NE(zombie, nullptr);
  // defaultState is an index into states, and the name "Stand" comes from the file written above.
  EXPECT_EQ(zombie->states[static_cast<size_t>(zombie->defaultState)].name, "Stand");
  ASSERT_NE(boss, nullptr) << "a bad file falls back to the built-in controller";
  EXPECT_GE(boss->FindParameter("Hit"), 0);
  EXPECT_EQ(log.CountContaining("Boss.json: states:"), 1);
}

TEST_F(AnimatorTest, EveryClipGivesFinitePosesAndMirrorIsItsOwnInverse) {
  for (const auto& name : AnimationClips::Names()) {
    const AnimationClip* clip = AnimationClips::Find(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->length, 0) << name;
    for (float t : {0.0f, 0.25f, 0.5f, 0.99f, 1.0f, 3.7f}) {
      Pose p = clip->Sample(t, clip->loop);
      for (const PartPose& part : p.parts) {
        EXPECT_TRUE(std::isfinite(part.position.x) && std::isfinite(part.rotation.w) &&
                    std::isfinite(part.scale.y))
            << name;
        // A rotation must stay a unit quaternion, or it would scale the part as well.
        EXPECT_NEAR(glm::length(part.rotation), 1.0f, 1e-3f) << name;
      }
      // Mirror works in place, so a copy is mirrored twice and compared with the untouched pose.
      Pose m = p;
      AnimationClips::Mirror(m);
      AnimationClips::Mirror(m);
      // q and -q are the same rotation, so the dot product may be 1 or -1; its absolute value
      // accepts both.
      for (int i = 0; i < kRigPartCount; ++i)
        EXPECT_NEAR(std::abs(glm::dot(m.parts[i].rotation, p.parts[i].rotation)), 1.0f, 1e-4f) << name;
    }
  }
  EXPECT_EQ(AnimationClips::Find("Moonwalk"), nullptr);
}

TEST_F(AnimatorTest, NonLoopingClipHoldsItsLastPose) {
  Animator* a = Character("Runner");
  a->SetTrigger("Die");
  // Two seconds bring the clip to its end; the next 30 frames must not move the hips at all, hence
  // the exact comparison.
  Frames(120);
  const Vec3 hips = a->transform()->Find("Hips")->localPosition();
  Frames(30);
  EXPECT_EQ(a->transform()->Find("Hips")->localPosition(), hips);
  EXPECT_LT(hips.y, CharacterRig::HipHeight() * 0.5f) << "lying on the ground";
}

}  // namespace
}  // namespace engine::anim
