// SplinePath: arc length, frames, nearest points, world space and bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/spline/SplinePath.h"

namespace engine::test {
namespace {

class Spline : public ::testing::Test {
 protected:
  SplinePath* Make(std::vector<Vec3> points, std::vector<Vec3> ups = {}, bool closed = false) {
    auto* s = GameObject::Create("Track")->AddComponent<SplinePath>();
    s->SetPoints(std::move(points), std::move(ups));
    s->closed = closed;
    return s;
  }
  // A winding track: gentle S-bends with a climb, about 120 units long.
  SplinePath* Winding() {
    std::vector<Vec3> pts;
    for (int i = 0; i <= 12; ++i) {
      const float z = 10.0f * i;
      pts.push_back(Vec3(8.0f * std::sin(z / 15.0f), 0.05f * z, z));
    }
    return Make(pts);
  }
  Runtime rt_;
};

void ExpectNear(const Vec3& a, const Vec3& b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(Spline, AStraightLineHasItsLengthAndFrame) {
  SplinePath* s = Make({{0, 0, 0}, {0, 0, 10}, {0, 0, 30}});
  EXPECT_NEAR(s->Length(), 30.0f, 1e-3f);
  ExpectNear(s->PositionAtDistance(12.5f), Vec3(0, 0, 12.5f), 1e-3f);
  ExpectNear(s->EvaluatePosition(0.5f), Vec3(0, 0, 15), 1e-3f);
  ExpectNear(s->TangentAtDistance(7), Vec3(0, 0, 1), 1e-4f);
  ExpectNear(s->UpAtDistance(7), Vec3(0, 1, 0), 1e-4f);
  const SplineSample sample = s->SampleAtDistance(20);
  ExpectNear(sample.Right(), Vec3(1, 0, 0), 1e-4f);
  ExpectNear(sample.Rotation() * math::kForward, sample.tangent, 1e-4f);
}

TEST_F(Spline, TheCurvePassesThroughEveryControlPoint) {
  SplinePath* s = Winding();
  for (const Vec3& p : s->points) {
    const float d = s->NearestDistance(p);
    ExpectNear(s->PositionAtDistance(d), p, 2e-3f);
  }
  ExpectNear(s->PositionAtDistance(0), s->points.front(), 1e-4f);
  ExpectNear(s->PositionAtDistance(s->Length()), s->points.back(), 1e-3f);
}

TEST_F(Spline, DistancesAreArcLength) {
  SplinePath* s = Winding();
  // Equal steps in distance are equal steps along the curve.
  const float step = 0.5f;
  for (float d = 0; d + step <= s->Length(); d += step)
    EXPECT_NEAR(glm::distance(s->PositionAtDistance(d), s->PositionAtDistance(d + step)), step, 2e-3f) << d;
  // The length agrees with a fine walk along the curve.
  float walked = 0;
  Vec3 prev = s->EvaluatePosition(0);
  for (int i = 1; i <= 20000; ++i) {
    const Vec3 p = s->EvaluatePosition(i / 20000.0f);
    walked += glm::distance(prev, p);
    prev = p;
  }
  EXPECT_NEAR(walked, s->Length(), 0.01f);
}

TEST_F(Spline, CentripetalCurvesMakeNoLoopsAtUnevenPoints) {
  // A long run, a tight corner, a long run: the curve never turns back on
  // itself (a uniform Catmull-Rom loops at such a corner).
  SplinePath* s = Make({{0, 0, 0}, {0, 0, 40}, {1, 0, 41}, {40, 0, 41}});
  for (float d = 0; d <= s->Length(); d += 0.1f) {
    const Vec3 t = s->TangentAtDistance(d);
    EXPECT_GT(t.z + t.x, 0.3f) << d;  // always heading up the first leg or along the second
  }
}

TEST_F(Spline, NearestPointOnACurvedTrack) {
  SplinePath* s = Winding();
  for (float d = 2; d < s->Length() - 2; d += 3.7f) {
    const SplineSample at = s->SampleAtDistance(d);
    // Beside the curve, to either side and above: the projection is the same point.
    for (const Vec3& off : {at.Right() * 2.5f, at.Right() * -2.5f, at.up * 1.5f}) {
      EXPECT_NEAR(s->NearestDistance(at.position + off), d, 0.02f) << d;
      EXPECT_NEAR(s->NearestRelative(at.position + off), d / s->Length(), 0.02f / s->Length());
    }
  }
  // Beyond the ends: the ends.
  EXPECT_NEAR(s->NearestDistance(Vec3(0, 0, -50)), 0.0f, 1e-4f);
  EXPECT_NEAR(s->NearestRelative(Vec3(0, 20, 500)), 1.0f, 1e-4f);
}

TEST_F(Spline, NearestPointPicksTheCloserOfTwoPassingLegs) {
  // A hairpin: both legs run past the query points; the answer is the
  // closest point of the whole curve, found here by brute force.
  SplinePath* s = Make({{0, 0, 0}, {0, 0, 30}, {5, 0, 35}, {10, 0, 30}, {10, 0, 0}});
  for (const Vec3& q : {Vec3(7, 0, 10), Vec3(3, 1, 20), Vec3(4, 0, 25), Vec3(6.5f, -2, 2)}) {
    float best = 1e9f;
    for (int i = 0; i <= 40000; ++i)
      best = std::min(best, glm::distance(q, s->EvaluatePosition(i / 40000.0f)));
    const Vec3 p = s->PositionAtDistance(s->NearestDistance(q));
    EXPECT_NEAR(glm::distance(q, p), best, 0.01f) << q.x << "," << q.z;
    EXPECT_EQ(p.x > 5, q.x > 5) << q.x << "," << q.z;
  }
}

TEST_F(Spline, RelativeAndAbsolutePositionsConvertAndClamp) {
  SplinePath* s = Make({{0, 0, 0}, {0, 0, 50}});
  EXPECT_NEAR(s->RelativeToDistance(0.25f), 12.5f, 1e-3f);
  EXPECT_NEAR(s->DistanceToRelative(12.5f), 0.25f, 1e-5f);
  EXPECT_FLOAT_EQ(s->NormalizeDistance(-3), 0.0f);
  EXPECT_NEAR(s->NormalizeDistance(80), 50.0f, 1e-3f);
  EXPECT_NEAR(s->RelativeToDistance(1.5f), 50.0f, 1e-3f);
  EXPECT_FLOAT_EQ(s->NormalizeDistance(NAN), 0.0f);
}

TEST_F(Spline, AClosedLoopWrapsAround) {
  std::vector<Vec3> circle;
  for (int i = 0; i < 16; ++i) {
    const float a = 2 * math::kPi * i / 16.0f;
    circle.push_back(Vec3(10 * std::cos(a), 0, 10 * std::sin(a)));
  }
  SplinePath* s = Make(circle, {}, true);
  EXPECT_NEAR(s->Length(), 2 * math::kPi * 10, 0.05f);
  const float len = s->Length();
  EXPECT_NEAR(s->NormalizeDistance(len + 3), 3.0f, 1e-3f);
  EXPECT_NEAR(s->NormalizeDistance(-3), len - 3.0f, 1e-3f);
  ExpectNear(s->PositionAtDistance(len), s->PositionAtDistance(0), 1e-3f);
  ExpectNear(s->TangentAtDistance(len - 1e-3f), s->TangentAtDistance(0), 2e-3f);
  EXPECT_NEAR(s->RelativeToDistance(1.25f), 0.25f * len, 1e-2f);
}

TEST_F(Spline, UpsAreInterpolatedAndKeptSquareToTheTangent) {
  // Banked 90° at the end: halfway the up leans 45°.
  SplinePath* s = Make({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  ExpectNear(s->UpAtDistance(10), glm::normalize(Vec3(1, 1, 0)), 1e-3f);
  ExpectNear(s->UpAtDistance(20), Vec3(1, 0, 0), 1e-3f);
  // An up along the tangent is squared off rather than lost.
  SplinePath* t = Make({{0, 0, 0}, {0, 0, 10}}, {{0, 0, 1}, {0, 1, 1}});
  const SplineSample a = t->SampleAtDistance(0);
  EXPECT_NEAR(glm::dot(a.up, a.tangent), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(a.up), 1.0f, 1e-4f);
}

TEST_F(Spline, PointsAreLocalToTheObjectAndAnswersFollowItsMoves) {
  SplinePath* s = Make({{0, 0, 0}, {0, 0, 10}});
  s->transform()->SetPosition(Vec3(5, 0, 0));
  s->transform()->SetRotation(math::Euler(0, 90, 0));  // local +z becomes world +x
  ExpectNear(s->PositionAtDistance(10), Vec3(15, 0, 0), 1e-3f);
  ExpectNear(s->TangentAtDistance(5), Vec3(1, 0, 0), 1e-4f);
  s->transform()->SetLocalScale(Vec3(2.0f));
  EXPECT_NEAR(s->Length(), 20.0f, 1e-3f);
  // Editing the fields directly is seen too.
  s->points.push_back(Vec3(0, 0, 20));
  EXPECT_NEAR(s->Length(), 40.0f, 1e-2f);
}

TEST_F(Spline, BadPointsAreSkippedWithAWarning) {
  LogCapture log;
  SplinePath* s = Make({{0, 0, 0}, {NAN, 0, 5}, {0, 0, 10}, {0, 0, 10}, {0, 0, 20}}, {{0, 1, 0}});
  EXPECT_NEAR(s->Length(), 20.0f, 1e-3f);
  EXPECT_EQ(log.CountContaining("SplinePath 'Track': points[1] is not a finite vector"), 1);
  EXPECT_EQ(log.CountContaining("SplinePath 'Track': ups has 1 entries for 5 points"), 1);
  // Asking again does not warn again.
  s->Length();
  EXPECT_EQ(log.CountContaining("points[1]"), 1);
}

TEST_F(Spline, DegenerateSplinesAnswerSafely) {
  SplinePath* none = Make({});
  none->transform()->SetPosition(Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(none->Length(), 0.0f);
  ExpectNear(none->EvaluatePosition(0.5f), Vec3(1, 2, 3), 1e-6f);
  EXPECT_FLOAT_EQ(none->NearestRelative(Vec3(9, 9, 9)), 0.0f);
  EXPECT_FLOAT_EQ(none->DistanceToRelative(4), 0.0f);
  SplinePath* one = Make({{4, 0, 0}});
  ExpectNear(one->PositionAtDistance(3), Vec3(4, 0, 0), 1e-6f);
  EXPECT_NEAR(glm::length(one->TangentAtDistance(0)), 1.0f, 1e-5f);
  LogCapture log;
  SplinePath* shortLoop = Make({{0, 0, 0}, {0, 0, 5}}, {}, true);
  EXPECT_NEAR(shortLoop->Length(), 5.0f, 1e-3f);
  EXPECT_EQ(log.CountContaining("closed needs at least 3 points"), 1);
}

}  // namespace
}  // namespace engine::test
