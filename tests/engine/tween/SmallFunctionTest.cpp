/*
 * Checks where SmallFunction stores a callable, that moving it hands over ownership without a copy
 * or leak, and that wrapping something empty gives an empty wrapper.
 */
#include "engine/tween/SmallFunction.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace engine::tween::test {
namespace {

TEST(SmallFunction, SmallCallablesLiveInsideAndLargeOnesStillWork) {
  int calls = 0;
  int* counter = &calls;
  SmallFunction<void()> small = [counter, a = 1.0, b = 2.0] { *counter += static_cast<int>(a + b); };
  EXPECT_TRUE(small.IsInline());
  small();
  EXPECT_EQ(calls, 3);

  std::array<double, 16> big{};
  big[15] = 5;
  // The captured array holds sixteen doubles, too much for the inline buffer, so the callable has
  // to be stored elsewhere.
  SmallFunction<double(double)> large = [big](double x) { return big[15] * x; };
  EXPECT_TRUE(large);
  EXPECT_FALSE(large.IsInline());
  EXPECT_EQ(large(2), 10);
}

TEST(SmallFunction, MovingTransfersTheCallableAndDestroysItOnce) {
  auto token = std::make_shared<int>(7);
  {
    SmallFunction<int()> a = [token] { return *token; };
    EXPECT_EQ(token.use_count(), 2);
    SmallFunction<int()> b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(b(), 7);
    SmallFunction<int()> c;
    c = std::move(b);
    EXPECT_EQ(c(), 7);
    // Still one reference here and one in the callable after two moves, so no moved-from wrapper
    // kept a copy.
    EXPECT_EQ(token.use_count(), 2);
    c.Reset();
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(c);
  }
  EXPECT_EQ(token.use_count(), 1);
}

TEST(SmallFunction, EmptySourcesStayEmpty) {
  std::function<void()> none;
  void (*nullFn)() = nullptr;
  // An empty std::function is still an object, so the wrapper must look inside it; otherwise it
  // would test true and throw std::bad_function_call when called.
  SmallFunction<void()> fromEmpty = none;
  SmallFunction<void()> fromNull = nullFn;
  SmallFunction<void()> fromNullptr = nullptr;
  EXPECT_FALSE(fromEmpty);
  EXPECT_FALSE(fromNull);
  EXPECT_FALSE(fromNullptr);
  int hit = 0;
  std::function<void()> some = [&] { ++hit; };
  SmallFunction<void()> fromSome = some;
  EXPECT_TRUE(fromSome.IsInline());  // a std::function fits the inline buffer
  fromSome();
  EXPECT_EQ(hit, 1);
}

}  // namespace
}  // namespace engine::tween::test
