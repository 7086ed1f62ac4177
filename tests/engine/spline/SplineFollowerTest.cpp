// SplineFollower: positions in both units, the offset, and placing its object.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"

namespace engine::test {
namespace {

// The tolerance applies to each axis on its own, not to the distance between the points.
void ExpectNear(const Vec3& a, const Vec3& b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Moves its follower forward in Update, the way the runner does.
class Mover final : public Behaviour {
  SAWDASH_COMPONENT(Mover)
 public:
  float speed = 10;
  // Recorded right after the position is set, in the same Update, so it shows whether the object
  // moved at once or waited for a later phase of the frame.
  Vec3 seenInUpdate{0.0f};
  void Update() override {
    auto* f = GetComponent<SplineFollower>();
    // At speed 10 and a 0.02 second frame this adds 0.2 units. Update expects a SplineFollower on
    // the same object.
    f->SetAbsolutePosition(f->AbsolutePosition() + speed * Time::deltaTime());
    seenInUpdate = transform()->position();
  }
};

class Follower : public ::testing::Test {
 protected:
  Follower() {
    track = GameObject::Create("Track")->AddComponent<SplinePath>();
    std::vector<Vec3> pts;
    // Eleven points weave up to 6 units sideways while z runs from 0 to 100. The curve is
    // therefore longer than 100, and a distance along it differs from z.
    for (int i = 0; i <= 10; ++i) pts.push_back(Vec3(6.0f * std::sin(i * 0.6f), 0, 10.0f * i));
    track->SetPoints(pts);
    runner = GameObject::Create("Runner");
    follower = runner->AddComponent<SplineFollower>();
    follower->SetSpline(track);
  }
  Runtime rt_;
  SplinePath* track;
  GameObject* runner;
  SplineFollower* follower;
};

TEST_F(Follower, AbsoluteAndRelativePositionsAgree) {
  const float len = track->Length();
  for (float d : {0.0f, 10.0f, 37.5f, len * 0.5f, len}) {
    follower->SetAbsolutePosition(d);
    EXPECT_NEAR(follower->AbsolutePosition(), d, 1e-3f);
    EXPECT_NEAR(follower->RelativePosition(), d / len, 1e-5f);
  }
  // The same agreement starting from the fraction. No frame runs in between, so the setter itself
  // must place the object.
  for (float r : {0.0f, 0.1f, 0.5f, 0.93f, 1.0f}) {
    follower->SetRelativePosition(r);
    EXPECT_NEAR(follower->RelativePosition(), r, 1e-5f);
    EXPECT_NEAR(follower->AbsolutePosition(), r * len, 1e-3f);
    ExpectNear(runner->transform()->position(), track->PositionAtDistance(r * len), 1e-4f);
  }
}

// On this open track, values past either end stop at that end instead of wrapping round or running
// on.
TEST_F(Follower, PositionsClampToTheTrack) {
  follower->SetAbsolutePosition(track->Length() + 40);
  EXPECT_NEAR(follower->RelativePosition(), 1.0f, 1e-6f);
  follower->SetAbsolutePosition(-5);
  EXPECT_FLOAT_EQ(follower->AbsolutePosition(), 0.0f);
  follower->SetRelativePosition(-0.5f);
  EXPECT_FLOAT_EQ(follower->RelativePosition(), 0.0f);
  follower->SetAbsolutePosition(NAN);  // ignored
  EXPECT_FLOAT_EQ(follower->AbsolutePosition(), 0.0f);
}

TEST_F(Follower, PlacesAndTurnsItsObjectOnTheCurve) {
  follower->SetAbsolutePosition(10);
  const SplineSample s = track->SampleAtDistance(10);
  ExpectNear(runner->transform()->position(), s.position, 1e-4f);
  ExpectNear(runner->transform()->forward(), s.tangent, 1e-4f);
  ExpectNear(runner->transform()->up(), s.up, 1e-4f);
}

TEST_F(Follower, TheOffsetLiftsOrShiftsTheObject) {
  follower->SetAbsolutePosition(25);
  // With the angle left at its default, the radius acts along the curve's up.
  follower->SetOffsetRadius(0.5f);  // a resting height above the curve
  const SplineSample s = track->SampleAtDistance(25);
  ExpectNear(runner->transform()->position(), s.position + s.up * 0.5f, 1e-4f);
  follower->SetOffsetRadius(8);  // the top of a jump
  ExpectNear(runner->transform()->position(), s.position + s.up * 8.0f, 1e-4f);
  // The radius of 8 is kept and only its direction turns, from up to the curve's right.
  follower->SetOffsetAngle(90);  // to the right instead
  ExpectNear(runner->transform()->position(), s.position + s.Right() * 8.0f, 1e-4f);
  // The follower's own position along the track is unchanged by the offset.
  EXPECT_NEAR(follower->AbsolutePosition(), 25.0f, 1e-4f);
  // The offset is square to the tangent, so projecting the shifted object back onto the track
  // still gives about 25.
  EXPECT_NEAR(track->NearestDistance(runner->transform()->position()), 25.0f, 0.05f);
}

TEST_F(Follower, MovesEveryFrameAtASteadySpeed) {
  auto* mover = runner->AddComponent<Mover>();
  follower->SetAbsolutePosition(10);
  rt_.Frame(0.02f);  // Start
  for (int i = 0; i < 50; ++i) rt_.Frame(0.02f);
  // The first frame runs Update as well as Start, so 51 frames count: 10 + 51 · 0.2 = 20.2.
  EXPECT_NEAR(follower->AbsolutePosition(), 10.0f + 10.0f * 0.02f * 51, 1e-3f);
  // Setting the position moves the object at once, so Update already sees it.
  ExpectNear(mover->seenInUpdate, track->PositionAtDistance(follower->AbsolutePosition()), 1e-4f);
}

TEST_F(Follower, KeepsItsObjectOnAMovingSplineEachFrame) {
  follower->SetAbsolutePosition(20);
  // The track moves after the follower was placed and no setter is called, so the frame alone has
  // to bring the object along. The points lie at y = 0, which makes the expected height 3.
  track->transform()->SetPosition(Vec3(0, 3, 0));
  rt_.Frame(0.02f);
  ExpectNear(runner->transform()->position(), track->PositionAtDistance(20), 1e-4f);
  EXPECT_NEAR(runner->transform()->position().y, 3.0f, 1e-4f);
}

TEST_F(Follower, ADisabledFollowerLeavesItsObjectAlone) {
  follower->SetAbsolutePosition(10);
  follower->SetEnabled(false);
  runner->transform()->SetPosition(Vec3(100, 0, 0));  // the fall off the track
  // A disabled follower still stores the new distance but leaves the transform alone. Enabling it
  // then places the object at 30 straight away, without a frame.
  follower->SetAbsolutePosition(30);
  rt_.Frame(0.02f);
  ExpectNear(runner->transform()->position(), Vec3(100, 0, 0), 1e-6f);
  EXPECT_NEAR(follower->AbsolutePosition(), 30.0f, 1e-3f);
  follower->SetEnabled(true);
  ExpectNear(runner->transform()->position(), track->PositionAtDistance(30), 1e-4f);
}

TEST_F(Follower, SnapsToTheNearestPointOfAWorldPosition) {
  // The end of a jump: the follower goes to the track point nearest the root.
  const SplineSample s = track->SampleAtDistance(42);
  // The point is 1.5 to the right and 2 up from distance 42, both square to the tangent, so the
  // nearest track point is still the one at 42.
  follower->SetRelativePosition(track->NearestRelative(s.position + s.Right() * 1.5f + s.up * 2.0f));
  EXPECT_NEAR(follower->AbsolutePosition(), 42.0f, 0.05f);
}

TEST_F(Follower, SwitchingSplinesKeepsTheAbsolutePosition) {
  auto* other = GameObject::Create("Other")->AddComponent<SplinePath>();
  // A straight spline of length 20, shorter than the first track. Distance 15 lands at z = 15,
  // whereas keeping the fraction would land much nearer the start.
  other->SetPoints({{50, 0, 0}, {50, 0, 20}});
  follower->SetAbsolutePosition(15);
  follower->SetSpline(other);
  EXPECT_NEAR(follower->AbsolutePosition(), 15.0f, 1e-3f);
  ExpectNear(runner->transform()->position(), Vec3(50, 0, 15), 1e-3f);
  // Clamping must use the new spline's length, so 60 becomes 20.
  follower->SetAbsolutePosition(60);
  EXPECT_NEAR(follower->AbsolutePosition(), 20.0f, 1e-3f);
}

TEST_F(Follower, WithoutASplineNothingMovesAndNothingBreaks) {
  GameObject* lone = GameObject::Create("Lone");
  lone->transform()->SetPosition(Vec3(1, 2, 3));
  auto* f = lone->AddComponent<SplineFollower>();
  f->SetAbsolutePosition(12);
  f->SetRelativePosition(0.5f);
  rt_.Frame(0.02f);
  ExpectNear(lone->transform()->position(), Vec3(1, 2, 3), 1e-6f);
  EXPECT_FLOAT_EQ(f->RelativePosition(), 0.0f);
  // A destroyed spline reads as absent.
  follower->SetAbsolutePosition(10);
  const Vec3 before = runner->transform()->position();
  // The track pointer must not be used after this. The follower has to notice the loss itself,
  // report no spline and leave its object where it was.
  DestroyImmediate(track->gameObject());
  rt_.Frame(0.02f);
  EXPECT_EQ(follower->Spline(), nullptr);
  ExpectNear(runner->transform()->position(), before, 1e-6f);
}

TEST_F(Follower, InstantiatedCopiesFollowTheSameSpline) {
  follower->SetAbsolutePosition(12);
  follower->SetOffsetRadius(0.5f);
  // The track lies outside the copied object, so the copy must refer to the original track.
  // Distance and offset come along too, and no frame is needed before the checks.
  GameObject* copy = Instantiate(runner);
  auto* f = copy->GetComponent<SplineFollower>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Spline(), track);
  EXPECT_NEAR(f->AbsolutePosition(), 12.0f, 1e-4f);
  EXPECT_FLOAT_EQ(f->OffsetRadius(), 0.5f);
  ExpectNear(copy->transform()->position(), runner->transform()->position(), 1e-4f);
}

}  // namespace
}  // namespace engine::test
