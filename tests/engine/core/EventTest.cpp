#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine::test {
namespace {

class Listener : public Behaviour {
  SAWDASH_COMPONENT(Listener)
 public:
  int total = 0;
  int other = 0;
  void OnValue(int v) { total += v; }
  void OnOther(int v) { other += v; }
};

TEST(EventTest, RemoveTakesOffExactlyThatHandler) {
  Runtime rt;
  auto* l = rt.CreateObject("l", nullptr)->AddComponent<Listener>();
  Event<int> changed;
  changed.Add(l, &Listener::OnValue);
  changed.Add(l, &Listener::OnOther);
  changed.Invoke(2);
  EXPECT_TRUE(changed.Remove(l, &Listener::OnValue));
  EXPECT_FALSE(changed.Remove(l, &Listener::OnValue));
  changed.Invoke(3);
  EXPECT_EQ(l->total, 2);
  EXPECT_EQ(l->other, 5);
}

TEST(EventTest, DestroyedListenersAreSkipped) {
  Runtime rt;
  auto* dead = rt.CreateObject("dead", nullptr)->AddComponent<Listener>();
  auto* live = rt.CreateObject("live", nullptr)->AddComponent<Listener>();
  Event<int> e;
  e.Add(dead, &Listener::OnValue);
  e.Add(live, &Listener::OnValue);
  rt.DestroyImmediate(dead->gameObject());
  rt.Frame(0.02f);  // the dead object's memory is gone now
  e.Invoke(4);
  EXPECT_EQ(live->total, 4);
}

// A callable subscribed with a behaviour as its owner (button->onClick.Add(this,
// [this] { ... })) used to be called after the behaviour was freed.
TEST(EventTest, CallablesOwnedByADestroyedObjectAreSkipped) {
  Runtime rt;
  auto* dead = rt.CreateObject("dead", nullptr)->AddComponent<Listener>();
  auto* live = rt.CreateObject("live", nullptr)->AddComponent<Listener>();
  Event<int> e;
  e.Add(dead, [dead](int v) { dead->OnValue(v); });
  e.Add(live, [live](int v) { live->OnValue(v); });
  e.Invoke(1);
  rt.DestroyImmediate(dead->gameObject());
  rt.Frame(0.02f);  // the dead object's memory is gone now
  e.Invoke(4);
  EXPECT_EQ(live->total, 5);
  e.RemoveAll(live);
  e.Invoke(8);
  EXPECT_EQ(live->total, 5) << "RemoveAll still finds an object-owned callable";
}

TEST(EventTest, HandlersRunInSubscriptionOrderAndARemovedOneIsSkippedAtOnce) {
  Event<> e;
  std::vector<int> order;
  int a = 0, b = 0, c = 0;
  e.Add(&a, [&] {
    order.push_back(1);
    e.RemoveAll(&b);  // removed during the raise: b must not run this time
  });
  e.Add(&b, [&] { order.push_back(2); });
  e.Add(&c, [&] { order.push_back(3); });
  e.Invoke();
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_EQ(e.Count(), 2u);
}

TEST(EventTest, HandlersMayAddAndRemoveDuringInvoke) {
  Event<> e;
  int calls = 0;
  int token = 0;
  e.Add(&token, [&] {
    ++calls;
    e.Add(&calls, [&] { calls += 10; });  // added now, runs from the next Invoke
  });
  e.Invoke();
  EXPECT_EQ(calls, 1);
  e.RemoveAll(&token);
  e.Invoke();
  EXPECT_EQ(calls, 11);
}

}  // namespace
}  // namespace engine::test
