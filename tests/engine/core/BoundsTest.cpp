// Bounds::IntersectsSegment: the segment test the sight-line checks use.
#include <gtest/gtest.h>

#include "engine/core/MeshData.h"

namespace engine::test {
namespace {

// Touching counts as a hit: the box reaches from -1 to 1 on each axis, and a segment along y = 1
// must hit.
TEST(BoundsTest, SegmentAgainstABox) {
  const Bounds box{Vec3(-1.0f), Vec3(1.0f)};
  // Includes a segment of zero length and ones parallel to faces, where a direction component is 0
  // and a plain division by it would break down.
  struct Case {
    Vec3 a, b;
    bool hits;
    const char* what;
  } cases[] = {
      {Vec3(-3, 0, 0), Vec3(3, 0, 0), true, "straight through"},
      {Vec3(0, 0, 0), Vec3(0.5f, 0, 0), true, "inside"},
      {Vec3(-3, 0, 0), Vec3(-2, 0, 0), false, "stops short"},
      {Vec3(-3, 2, 0), Vec3(3, 2, 0), false, "passes above"},
      {Vec3(-3, -3, 0), Vec3(3, 3, 0), true, "diagonal through the centre"},
      {Vec3(-3, 1, 0), Vec3(3, 1, 0), true, "grazes the top face"},
      {Vec3(0, 5, 0), Vec3(0, 5, 0), false, "a point outside"},
      {Vec3(2, -3, 0), Vec3(2, 3, 0), false, "parallel to a face, outside it"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box.IntersectsSegment(c.a, c.b), c.hits) << c.what;
    // Swapping the ends reverses which face is entered first, but must not change the answer.
    EXPECT_EQ(box.IntersectsSegment(c.b, c.a), c.hits) << c.what << ", reversed";
  }
}

}  // namespace
}  // namespace engine::test
