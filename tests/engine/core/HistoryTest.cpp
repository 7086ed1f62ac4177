/*
 * Checks that a bounded history holds on to its newest items, oldest first, while its total goes
 * on counting what was pushed. The table-driven suite pushes 0, 1, 2 and so on, so a value is also
 * its push index, and it compares the different ways of reading the ring with one expected list.
 * The tests after it cover clearing, changing the capacity and a log capture with a limit on its
 * lines.
 */
#include "engine/core/History.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine::test {
namespace {

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}

struct RingCase {
  size_t capacity;
  int pushed;
  // The last values pushed, as many as the capacity allows: capacity 4 after 11 pushes keeps 7 to
  // 10, and dropped() is then 11 - 4 = 7.
  std::vector<int> kept;
};

class HistoryRing : public ::testing::TestWithParam<RingCase> {};

TEST_P(HistoryRing, KeepsTheNewestInOrder) {
  const RingCase& c = GetParam();
  History<int> h(c.capacity);
  for (int i = 0; i < c.pushed; ++i) h.push_back(i);
  EXPECT_EQ(h.ToVector(), c.kept);
  EXPECT_TRUE(h == c.kept);
  EXPECT_EQ(h.total(), static_cast<size_t>(c.pushed));
  EXPECT_EQ(h.dropped(), c.pushed - c.kept.size());
  // Iteration, indexing and the ends agree.
  EXPECT_TRUE(std::equal(h.begin(), h.end(), c.kept.begin(), c.kept.end()));
  // front() and back() need at least one item, so the case with no pushes skips them.
  if (!c.kept.empty()) {
    EXPECT_EQ(h.front(), c.kept.front());
    EXPECT_EQ(h.back(), c.kept.back());
    EXPECT_EQ(h.end() - h.begin(), static_cast<std::ptrdiff_t>(c.kept.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryRing,
                         ::testing::Values(RingCase{4, 0, {}}, RingCase{4, 3, {0, 1, 2}},
                                           RingCase{4, 4, {0, 1, 2, 3}}, RingCase{4, 5, {1, 2, 3, 4}},
                                           RingCase{4, 11, {7, 8, 9, 10}}, RingCase{1, 3, {2}},
                                           RingCase{0, 2, {1}},  // a capacity of 0 keeps one
                                           RingCase{1000, 2500, Range(1500, 2500)}));

TEST(HistoryTest, ClearEmptiesButCountingGoesOn) {
  History<int> h(3);
  for (int i = 0; i < 5; ++i) h.push_back(i);
  h.clear();
  EXPECT_TRUE(h.empty());
  EXPECT_EQ(h.total(), 5u);
  h.push_back(9);
  EXPECT_EQ(h.ToVector(), std::vector<int>{9});
  // The bound is the current size, 1 since the clear, and not the capacity of 3.
  EXPECT_THROW(h.at(1), std::out_of_range);
}

TEST(HistoryTest, ShrinkingTheCapacityKeepsTheNewest) {
  History<int> h(5);
  for (int i = 0; i < 7; ++i) h.push_back(i);  // 2..6, the ring wrapped
  h.set_capacity(2);
  EXPECT_EQ(h.ToVector(), (std::vector<int>{5, 6}));
  h.push_back(7);
  EXPECT_EQ(h.ToVector(), (std::vector<int>{6, 7}));
  // Growing brings nothing back: 5 was dropped by the push of 7 and stays gone, so the new room is
  // filled by later pushes.
  h.set_capacity(4);
  h.push_back(8);
  EXPECT_EQ(h.ToVector(), (std::vector<int>{6, 7, 8}));
}

TEST(HistoryTest, ALogCaptureKeepsItsNewestLines) {
  LogCapture log(3);
  for (int i = 0; i < 10; ++i) Log::Info("line " + std::to_string(i));
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines().front().text, "line 7");
  EXPECT_EQ(log.Count("line 9"), 1);
  EXPECT_EQ(log.Count("line 0"), 0) << "dropped from the ring";
}

}  // namespace
}  // namespace engine::test
