/*
 * Checks what a copy of an object tree takes from its source and how its references are rewired.
 * Each test builds a small tree in its own Runtime, calls Instantiate on the root and reads the
 * copy back through its transform. Besides field values, the tests pin the moment Awake runs, the
 * state of inactive children, and the bounds of a copy that is placed inside its own source.
 */
#include "engine/core/Instantiate.h"

#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/Runtime.h"

namespace engine::test {
namespace {

TEST(InstantiateTest, CopiesFieldsAndRemapsReferencesInsideTheTree) {
  Runtime rt;
  GameObject* root = rt.CreateObject("Zombie", nullptr);
  GameObject* head = rt.CreateObject("Head", root->transform());
  GameObject* outside = rt.CreateObject("Player", nullptr);
  auto* s = root->AddComponent<Sample>();
  auto* headSample = head->AddComponent<Sample>();
  s->level = 7;
  s->label = "big";
  s->stats.hp = 99;
  s->levels = {1, 2, 3};
  s->target = head;
  s->peer = headSample;
  // One element points outside the tree and one at its root, so the list shows both rules at work
  // element by element.
  s->points = {Ref<GameObject>(outside), Ref<GameObject>(root)};

  GameObject* copy = Instantiate(root, Vec3{1, 2, 3}, math::Euler(0, 90, 0));
  auto* cs = copy->GetComponent<Sample>();
  ASSERT_NE(cs, nullptr);
  EXPECT_NE(cs, s);
  EXPECT_EQ(cs->level, 7);
  EXPECT_EQ(cs->label, "big");
  EXPECT_EQ(cs->stats.hp, 99);
  EXPECT_EQ(cs->levels, (std::vector<int>{1, 2, 3}));
  GameObject* copiedHead = copy->transform()->Find("Head")->gameObject();
  EXPECT_EQ(cs->target.get(), copiedHead) << "a reference inside the tree points at the copy";
  EXPECT_EQ(cs->peer.get(), copiedHead->GetComponent<Sample>());
  ASSERT_EQ(cs->points.size(), 2u);
  EXPECT_EQ(cs->points[0].get(), outside) << "a reference outside the tree is kept";
  EXPECT_EQ(cs->points[1].get(), copy);
  EXPECT_NEAR(copy->transform()->position().y, 2.0f, 1e-5f);
}

// Notes how many children its object has when Awake runs. The count is static, so a test can read
// what the copy saw without looking the copy up.
class AwakeCounter : public Behaviour {
  SAWDASH_COMPONENT(AwakeCounter)
 public:
  static inline int childrenSeenAtAwake = -1;
  void Awake() override { childrenSeenAtAwake = transform()->childCount(); }
};
SAWDASH_REGISTER_COMPONENT(AwakeCounter);

TEST(InstantiateTest, AwakeRunsAfterTheWholeTreeExists) {
  Runtime rt;
  GameObject* root = rt.CreateObject("T", nullptr);
  rt.CreateObject("A", root->transform());
  rt.CreateObject("B", root->transform());
  root->AddComponent<AwakeCounter>();
  // Adding the component to the active original has already run Awake and stored 2. Without this
  // reset the test would pass even if the copy never woke.
  AwakeCounter::childrenSeenAtAwake = -1;
  Instantiate(root);
  EXPECT_EQ(AwakeCounter::childrenSeenAtAwake, 2);
}

TEST(InstantiateTest, InactiveChildStaysInactiveInTheCopy) {
  Runtime rt;
  GameObject* root = rt.CreateObject("T", nullptr);
  GameObject* hidden = rt.CreateObject("Hidden", root->transform());
  hidden->SetActive(false);
  hidden->SetTag("Enemy");
  hidden->SetLayer(9);
  GameObject* copy = Instantiate(root);
  GameObject* ch = copy->transform()->Find("Hidden")->gameObject();
  EXPECT_FALSE(ch->activeSelf());
  EXPECT_EQ(ch->tag(), "Enemy");
  EXPECT_EQ(ch->layer(), 9);
}

// A copy made under the original itself (or under one of its children) is a
// copy of the tree as it was: the copy being built is never copied into itself.
TEST(InstantiateTest, ACopyUnderItsOwnOriginalCopiesTheTreeAsItWas) {
  Runtime rt;
  GameObject* root = rt.CreateObject("Root", nullptr);
  GameObject* arm = rt.CreateObject("Arm", root->transform());
  rt.CreateObject("Hand", arm->transform());
  // The first pass puts the copy beside Arm, the second beside Hand one level deeper, so the new
  // object lands in a child list that belongs to the tree being copied.
  for (Transform* parent : {root->transform(), arm->transform()}) {
    const size_t before = rt.activeScene().ObjectCount();
    GameObject* copy = Instantiate(root, parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform()->parent(), parent);
    EXPECT_EQ(rt.activeScene().ObjectCount(), before + 3) << "Root, Arm and Hand once each";
    ASSERT_NE(copy->transform()->Find("Arm/Hand"), nullptr);
    // In the second pass the copy hangs under the original Arm; had it been copied into itself,
    // the copied Arm would show two children.
    EXPECT_EQ(copy->transform()->Find("Arm")->childCount(), 1);
    // Removed at once, so the next pass again starts from a source of three objects.
    rt.DestroyImmediate(copy);
  }
}

}  // namespace
}  // namespace engine::test
