#pragma once
// LevelBuilder: turns a level file of content/levels/ into the level's
// objects. It sits on a level template (content/templates/LevelN.json names
// the file), so the level manager's list holds ordinary templates; when the
// placed copy wakes it builds, under its own object:
//   Track       the spline (SplinePath) and its road with ground (TrackRoad)
//   FinishLine  a trigger tagged "Finish" across the road
//   FinishSet   a FinishSpawner just beyond it: the finish run's set, which
//               continues past the end of the road
//   Placements  one instance of a template per placement, with its overrides
//               (and a gate pair's gates written from its "gates", GateRule.h)
// and hands the spline to the scene's ReferenceManager. Problems are logged
// as warnings naming the file and the field (see LevelLayout.h).
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/render/MaterialField.h"
#include "engine/spline/SplinePath.h"
#include "game/level/LevelLayout.h"

class LevelBuilder : public engine::Behaviour {
  SAWDASH_COMPONENT(LevelBuilder)
 public:
  static constexpr const char* kTrackName = "Track";
  static constexpr const char* kFinishName = "FinishLine";
  static constexpr const char* kPlacementsName = "Placements";
  static constexpr const char* kFinishSetName = "FinishSet";
  static constexpr const char* kFinishTag = "Finish";
  /// A finish line left unplaced stands this far before the end of the track.
  static constexpr float kFinishFromEnd = 10.0f;
  /// The finish set (a FinishSpawner) stands this far beyond the finish line.
  static constexpr float kFinishSetAfterLine = 4.0f;

  /// The level file's name in content/levels/, without ".json".
  std::string level;
  engine::MaterialField roadMaterial;

  /// Reads the file and builds the level (the copy's Awake calls it); a rebuild replaces the last build.
  void Build();
  /// Builds from a layout already read (tests, tools).
  void Build(const LevelLayout& layout);

  engine::SplinePath* Track() const { return track_.get(); }
  /// Distance of the finish line along the track.
  float FinishDistance() const { return finishDistance_; }
  const LevelLayout& Layout() const { return layout_; }
  /// The problems of the last build, as logged.
  const std::vector<std::string>& Errors() const { return errors_; }
  /// The copy of each placement of the layout, in file order; empty where it could not be placed.
  const std::vector<engine::Ref<engine::GameObject>>& Placed() const { return placed_; }

  /// Gives the gates of a placed copy (every Gate below it, in hierarchy
  /// order) the operations and values of the placement's "gates", and writes
  /// their labels and colours from them. A gate whose text is unusable keeps
  /// the template's own gate; problems go to `errors`, naming `file` and the field.
  static void WriteGates(engine::GameObject* placed, const LevelPlacement& p, const std::string& file,
                         std::vector<std::string>& errors);

  void Awake() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  engine::GameObject* Place(const LevelPlacement& p, engine::Transform* parent);
  void ApplyOverrides(engine::GameObject* go, const LevelPlacement& p);

  engine::Ref<engine::SplinePath> track_;
  float finishDistance_ = 0.0f;
  LevelLayout layout_;
  std::vector<std::string> errors_;
  std::vector<engine::Ref<engine::GameObject>> placed_;
};
