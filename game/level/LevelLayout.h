#pragma once
// LevelLayout: a level file of content/levels/, read. A level lists its track
// and its placements along the track:
//
//   { "name": "Level 1",
//     "track": { "points": [[0, 0, 0], [0, 0, 120], [15, 0, 240]],  // the spline's control points
//                "width": 9,                                          // road width
//                "ground": [[0, 150], [170, 260]] },                  // stretches of road (default: all of
//                it)
//     "finish": 250,                                                  // distance of the finish line
//     "placements": [
//       { "distance": 30, "side": -2, "template": "ZombieTrack",
//         "overrides": { "EnemyController": {"level": 3} } },
//       { "distance": 55, "side": 0, "height": 0, "yaw": 180, "template": "GatePair",
//         "overrides": { "LeftGate:Gate": {"gateValue": 2} } } ] }
//
// A placement stands `distance` world units along the track, `side` units to
// the right of it (negative: left), `height` above it, turned `yaw` degrees
// from facing along the track. Overrides are written as in scene files: the
// key is a component type, or "Child/Path:Type" for a component below the
// template's root.
//
// Problems name the file and the field ("content/levels/level1.json:
// placements[3].distance: expected a number"); a bad placement is left out,
// a bad track falls back to a straight road, and the rest of the level still
// loads. Every number is finite and within ±kMaxCoordinate.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.h"

struct LevelPlacement {
  float distance = 0.0f;
  float side = 0.0f;
  float height = 0.0f;
  float yaw = 0.0f;
  std::string templateName;
  std::string name;  ///< empty: the template's own name
  nlohmann::json overrides;
  /// A gate pair's gates as their operation and value, left to right
  /// (["x2", "-6"]); the builder writes the gates' values, labels and colours
  /// from them (see GateRule.h). Null when the placement has none.
  nlohmann::json gates;
  /// "placements[3]", for messages.
  std::string path;
};

struct LevelLayout {
  /// The straight road used when a file has no usable track.
  static constexpr float kFallbackLength = 200.0f;
  static constexpr float kDefaultWidth = 9.0f;
  static constexpr float kMaxWidth = 100.0f;
  /// Bound of every coordinate, distance and angle in a level file: far
  /// beyond any track, well inside what a float holds exactly enough to play.
  static constexpr float kMaxCoordinate = 100000.0f;

  std::string name;
  /// "content/levels/level1.json", for messages.
  std::string file;
  std::vector<engine::Vec3> points;
  float width = kDefaultWidth;
  /// (from, to) stretches of road; empty: the whole track.
  std::vector<engine::Vec2> ground;
  /// Distance of the finish line; negative: near the end of the track.
  float finish = -1.0f;
  std::vector<LevelPlacement> placements;

  /// content/levels/<name>.json.
  static std::filesystem::path FileOf(const std::string& name);
  /// Reads a level file by name. Problems go to `errors`; the layout is
  /// usable whatever they are. False when there were any.
  static bool Load(const std::string& name, LevelLayout& out, std::vector<std::string>& errors);
  /// Reads a level's JSON text; `display` names it in messages.
  static bool Parse(const std::string& text, const std::string& display, LevelLayout& out,
                    std::vector<std::string>& errors);
  /// Every level name in content/levels/, sorted.
  static std::vector<std::string> AllNames();
  /// What the content check adds to reading a file: placements and the finish
  /// on the track (within its length, |side| within half the road), and
  /// placement templates that exist in content/templates/. Needs a runtime
  /// (the track is measured as the game lays it). False when there were problems.
  static bool Check(const LevelLayout& layout, std::vector<std::string>& errors);
};
