#pragma once
// LevelChecks: what `sawdash --check-content` asks of a level file beyond
// reading it, tested on what the builder makes of it (built into the template
// store, where nothing wakes):
//   - a finish line: "finish" given, and on the road, not over a gap;
//   - gates: each gate's label shows what it does, no division by 0, and a
//     placement's "gates" are well formed (its overrides leave the gates alone);
//   - placements on the road: within its half width, not over a gap (unless
//     raised above it with "height");
//   - no placement standing inside another (its centre within the other's
//     colliders, seen from above).
// Every problem names the file and the field.
#include <string>
#include <vector>

struct LevelLayout;

class LevelChecks {
 public:
  /// Slack, in world units, before a centre counts as inside another's colliders.
  static constexpr float kInsideMargin = 0.05f;

  /// Adds one line per problem to `errors`; false when there were any. Needs a runtime.
  static bool Check(const LevelLayout& layout, std::vector<std::string>& errors);
};
