/*
 * Checks a transform hierarchy: how local and world poses follow from each other, how reparenting
 * and sibling moves behave, and how paths are looked up. Each test builds a few objects through
 * Make() in a Runtime owned by the fixture, changes them with setters and reads the result
 * straight back. No frame is run, so a getter has to reflect the last setter at once. Poses are
 * compared with a tolerance, while object identity and order are compared exactly.
 */
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"

namespace engine::test {
namespace {

// The tolerance is absolute and applies per component. A NaN fails too, because it compares false
// with every bound.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
 protected:
  Transform* Make(const char* name, Transform* parent = nullptr) {
    return rt.CreateObject(name, parent)->transform();
  }
  Runtime rt;
};

TEST_F(TransformTest, WorldPoseComposesParentRotationAndScale) {
  Transform* parent = Make("parent");
  parent->SetPosition({10, 0, 0});
  parent->SetEulerAngles({0, 90, 0});
  parent->SetLocalScale({2, 2, 2});
  Transform* child = Make("child", parent);
  child->SetLocalPosition({0, 0, 1});
  // Yaw 90 turns local forward (+z) into world +x; scale 2 doubles the offset.
  ExpectNear(child->position(), {12, 0, 0});
  ExpectNear(child->forward(), {1, 0, 0});
  ExpectNear(child->lossyScale(), {2, 2, 2});
  // The inverse direction: the world offset from the parent is (0,0,4). Undoing yaw 90 turns it
  // into (-4,0,0), and dividing by scale 2 gives (-2,0,0).
  child->SetPosition({10, 0, 4});
  ExpectNear(child->localPosition(), {-2, 0, 0});
}

TEST_F(TransformTest, EulerDegreesRoundTrip) {
  struct Case {
    Vec3 in;
  } cases[] = {{{0, 0, 0}}, {{30, 45, 60}}, {{0, 270, 0}}, {{350, 10, 5}}, {{-20, 0, 0}}};
  for (const auto& c : cases) {
    Quat q = math::Euler(c.in);
    Quat back = math::Euler(math::EulerAngles(q));
    // Angles are not compared directly, since -20 and 340 degrees are the same turn. The
    // quaternions q and -q are also the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << c.in.x << "," << c.in.y << "," << c.in.z;
  }
}

TEST_F(TransformTest, SetParentKeepsWorldPoseWhenAskedAndDetachKeepsIt) {
  Transform* a = Make("a");
  a->SetPosition({0, 5, 0});
  a->SetEulerAngles({0, 180, 0});
  Transform* b = Make("b");
  b->SetPosition({1, 2, 3});
  b->SetParent(a, true);
  ExpectNear(b->position(), {1, 2, 3});
  // World offset (1,-3,3) from a; undoing the half turn about y negates x and z.
  ExpectNear(b->localPosition(), {-1, -3, -3});
  b->DetachFromParent();
  EXPECT_EQ(b->parent(), nullptr);
  ExpectNear(b->position(), {1, 2, 3});
  Transform* c = Make("c");
  c->SetLocalPosition({1, 0, 0});
  c->SetParent(a, false);
  ExpectNear(c->localPosition(), {1, 0, 0});
  // With false the local position is kept instead, so the world position moves: (1,0,0) turned by
  // 180 degrees is (-1,0,0), plus a's (0,5,0).
  ExpectNear(c->position(), {-1, 5, 0});
}

TEST_F(TransformTest, ChildrenKeepOrderAndSiblingIndexMoves) {
  Transform* root = Make("root");
  Transform* x = Make("x", root);
  Transform* y = Make("y", root);
  Transform* z = Make("z", root);
  EXPECT_EQ(root->GetChild(1), y);
  z->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), z);
  EXPECT_EQ(x->GetSiblingIndex(), 1);
  // The order was z, x, y after the first move and becomes y, z, x here; the siblings shift to
  // make room.
  y->SetSiblingIndex(0);
  EXPECT_EQ(root->GetChild(0), y);
  EXPECT_EQ(root->GetChild(2), x);
  EXPECT_EQ(root->Find("x"), x);
  EXPECT_TRUE(x->IsChildOf(root));
}

TEST_F(TransformTest, FindFollowsPaths) {
  Transform* root = Make("Runner");
  Transform* body = Make("Body", root);
  Transform* hand = Make("RightHand", body);
  EXPECT_EQ(root->Find("Body/RightHand"), hand);
  // A path that matches only in part yields null, not the deepest match.
  EXPECT_EQ(root->Find("Body/Missing"), nullptr);
  EXPECT_EQ(hand->root(), root);
}

TEST_F(TransformTest, LookAtFacesTheTarget) {
  Transform* t = Make("eye");
  t->SetPosition({0, 0, 0});
  t->LookAt(Vec3{5, 0, 5});
  ExpectNear(t->forward(), glm::normalize(Vec3{1, 0, 1}));
  ExpectNear(t->up(), {0, 1, 0});
  t->LookAt(Vec3{0, 10, 0});  // straight up: still a valid rotation
  ExpectNear(t->forward(), {0, 1, 0});
  // Looking along the up axis makes the cross product of forward and up zero, and normalizing that
  // would produce NaN.
  EXPECT_FALSE(std::isnan(t->rotation().w));
}

TEST_F(TransformTest, TransformPointAndInverseAgree) {
  Transform* t = Make("t");
  t->SetPosition({3, -1, 2});
  t->SetEulerAngles({10, 20, 30});
  t->SetLocalScale({1, 2, 3});
  Vec3 p{0.5f, -4, 7};
  // Unequal scales and a turn about three axes make the order of scaling, rotating and translating
  // matter. Only the round trip is checked here, not the world values themselves.
  ExpectNear(t->InverseTransformPoint(t->TransformPoint(p)), p);
  ExpectNear(t->InverseTransformDirection(t->TransformDirection(p)), p);
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A pop-out tween leaves an object at scale 0. Placing a child under it in
// world space used to invert a singular matrix and leave the child's local
// position NaN for good, even after the parent grew back.
TEST_F(TransformTest, ChildrenOfAZeroScaleParentStayFinite) {
  Transform* parent = Make("parent");
  parent->SetPosition({1, 2, 3});
  parent->SetEulerAngles({0, 90, 0});
  Transform* child = Make("child");
  child->SetParent(parent, false);
  child->SetLocalPosition({1, 0, 0});
  // All axes zero, one axis zero, and a scale that is not zero but tiny enough to make its
  // reciprocal huge.
  for (const Vec3 scale : {Vec3(0.0f), Vec3(0, 1, 1), Vec3(1e-7f)}) {
    parent->SetLocalScale(scale);
    child->SetPosition({5, 5, 5});
    EXPECT_TRUE(Finite(child->localPosition())) << scale.x << " " << scale.y;
    EXPECT_TRUE(Finite(parent->InverseTransformPoint({0, 0, 0})));
    // A new object in each pass, so that reparenting starts from a finite world pose and has to
    // derive both local position and local scale from the degenerate parent.
    Transform* late = Make("late");
    late->SetPosition({4, 0, 0});
    late->SetParent(parent, /*worldPositionStays=*/true);
    EXPECT_TRUE(Finite(late->localPosition()));
    EXPECT_TRUE(Finite(late->localScale()));
  }
  parent->SetLocalScale(Vec3(1.0f));
  child->SetPosition({5, 5, 5});
  ExpectNear(child->position(), {5, 5, 5});
  // A zero axis alone keeps the others exact.
  parent->SetLocalScale({1, 0, 2});
  child->SetPosition({1, 7, 5});
  // With y scaled to 0 the child cannot leave the parent's height, so 7 becomes 2, while x and z
  // are still reached.
  ExpectNear(child->position(), {1, 2, 5});
}

TEST_F(TransformTest, ParentingUnderAnInactiveParentDeactivatesInHierarchy) {
  Transform* off = Make("off");
  off->gameObject()->SetActive(false);
  Transform* child = Make("child");
  child->SetParent(off);
  // Only the parent was switched off. The child's own flag stays on, which is why detaching it is
  // enough to make it active again.
  EXPECT_FALSE(child->gameObject()->activeInHierarchy());
  child->SetParent(nullptr);
  EXPECT_TRUE(child->gameObject()->activeInHierarchy());
}

}  // namespace
}  // namespace engine::test
