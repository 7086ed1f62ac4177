/*
 * Builds each level in the template store and tests the result, so that gates are judged by the
 * values and labels they end up with. Check looks at the finish line on the layout alone, then has
 * a LevelBuilder build the layout under a probe object. It goes through the placed copies one by
 * one for road position and gates, then compares them in pairs for overlap. The validator at the
 * end runs Check on all level files.
 */
#include "game/level/LevelChecks.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/content/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/MeshData.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/render/WorldText.h"
#include "game/level/GateRule.h"
#include "game/level/LevelBuilder.h"
#include "game/level/LevelLayout.h"
#include "game/world/Gate.h"

namespace {

// Both ends of a stretch count as road: with [0, 50] and [60, 100], 50 and 60 are on the ground
// and 55 is over the gap. Without a list the whole track is road.
bool OnGround(const LevelLayout& layout, float distance) {
  if (layout.ground.empty()) return true;
  return std::any_of(layout.ground.begin(), layout.ground.end(),
                     [distance](const engine::Vec2& s) { return distance >= s.x && distance <= s.y; });
}

// The colliders of a placed copy, together, as a box.
std::optional<engine::Bounds> FootprintOf(engine::GameObject* go) {
  // Stays empty for a copy without colliders: nothing can stand inside it, though its own centre
  // can still lie inside another.
  std::optional<engine::Bounds> box;
  for (engine::Collider* c : go->GetComponentsInChildren<engine::Collider>(/*includeInactive=*/true)) {
    const engine::Bounds b = c->bounds();
    if (!box) {
      box = b;
    } else {
      box->Encapsulate(b.min);
      box->Encapsulate(b.max);
    }
  }
  return box;
}

// Height is ignored, so a copy raised above another still counts as inside. The margin shrinks the
// box on each side: from 1 to 3 in x, a centre at 1.04 is outside and one at 1.06 inside.
bool InsideFromAbove(const engine::Vec3& point, const engine::Bounds& box) {
  const float m = LevelChecks::kInsideMargin;
  return point.x > box.min.x + m && point.x < box.max.x - m && point.z > box.min.z + m &&
         point.z < box.max.z - m;
}

// The path of `t` below `root`, as overrides name it ("GateLeft/Label").
std::string PathBelow(const engine::Transform* t, const engine::Transform* root) {
  std::string path;
  for (; t && t != root; t = t->parent())
    path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
  return path;
}

// Compares what each gate of a copy does with what its labels read, whether the values came from
// the template, an override or "gates". It runs after the build, when all of these have been
// applied.
void CheckGates(const LevelLayout& layout, const LevelPlacement& p, engine::GameObject* placed,
                std::vector<std::string>& errors) {
  const std::vector<Gate*> gates = placed->GetComponentsInChildren<Gate>(/*includeInactive=*/true);
  if (gates.empty()) {
    if (!p.gates.is_null())
      errors.push_back(layout.file + ": " + p.path + ".gates: \"" + p.templateName + "\" has no gates");
    return;
  }
  const engine::Transform* root = placed->transform();
  for (Gate* gate : gates) {
    const std::string name = PathBelow(gate->transform(), root);
    // GateRule::Parse refuses "/0", so a zero divisor found here comes from the template or an
    // override.
    if (gate->gateOperation == GateOperation::divide && gate->gateValue == 0)
      errors.push_back(layout.file + ": " + p.path + ": the gate \"" + name + "\" divides by 0");
    const std::string does = GateRule::Label(gate->gateOperation, gate->gateValue);
    for (const auto& label : gate->gateTexts) {
      if (!label || label->text() == does) continue;
      errors.push_back(
          fmt::format("{}: {}: the gate \"{}\" reads \"{}\" but does {}: its label and value disagree",
                      layout.file, p.path, name, label->text(), does));
    }
    // With "gates" the builder writes the gates; an override of them says something else.
    if (p.gates.is_null() || !p.overrides.is_object()) continue;
    // These are the override keys that would touch this gate, spelled as ApplyOverrides reads
    // them, such as "GateLeft:Gate" and "GateLeft/Label:WorldText".
    std::vector<std::string> owned = {name + ":Gate"};
    for (const auto& label : gate->gateTexts)
      if (label) owned.push_back(PathBelow(label->transform(), root) + ":WorldText");
    for (const auto& item : p.overrides.items())
      if (std::find(owned.begin(), owned.end(), item.key()) != owned.end())
        errors.push_back(layout.file + ": " + p.path + ".overrides." + item.key() +
                         ": the gate's value and label come from \"gates\"; leave them out here");
  }
}

}  // namespace

bool LevelChecks::Check(const LevelLayout& layout, std::vector<std::string>& errors) {
  // The list may already hold problems of other levels, so the result is judged by its growth.
  const size_t before = errors.size();
  if (layout.finish < 0.0f)
    errors.push_back(layout.file +
                     ": finish: missing; a level ends at its finish line (its distance along the track)");
  else if (!OnGround(layout, layout.finish))
    errors.push_back(fmt::format("{}: finish: the finish line at {:g} stands over a gap in the road",
                                 layout.file, layout.finish));

  engine::Runtime& rt = engine::Runtime::Current();
  // The probe goes into the template store, where the builder does not wake; Build is therefore
  // called by hand.
  engine::GameObject* probe = rt.CreateObject("LevelCheck", nullptr, &rt.templateStore());
  LevelBuilder* builder = probe->AddComponent<LevelBuilder>();
  builder->Build(layout);
  // The builder's own problems (unknown templates, bad overrides) are the gates' only concern here.
  for (const std::string& e : builder->Errors())
    if (e.find(".gates") != std::string::npos) errors.push_back(e);

  const float half = layout.width * 0.5f;
  const auto& placed = builder->Placed();
  std::vector<std::optional<engine::Bounds>> footprints(placed.size());
  for (size_t i = 0; i < placed.size() && i < layout.placements.size(); ++i) {
    const LevelPlacement& p = layout.placements[i];
    // At most one of the two is reported for a placement. With a width of 6 the half is 3, so a
    // side of -3 passes and 3.5 is off the road.
    if (std::fabs(p.side) > half)
      errors.push_back(fmt::format("{}: {}.side: {:g} is off the road (its half width is {:g})", layout.file,
                                   p.path, p.side, half));
    else if (!OnGround(layout, p.distance) && p.height <= 0.0f)
      errors.push_back(fmt::format("{}: {}.distance: {:g} stands over a gap in the road", layout.file, p.path,
                                   p.distance));
    engine::GameObject* go = placed[i].get();
    // A placement that could not be made keeps an empty footprint, and the pair loop passes over
    // it.
    if (!go) continue;
    CheckGates(layout, p, go, errors);
    footprints[i] = FootprintOf(go);
  }
  // Each pair once, on the later placement.
  for (size_t i = 0; i < placed.size(); ++i) {
    if (!placed[i]) continue;
    const engine::Vec3 centre = placed[i]->transform()->position();
    for (size_t j = 0; j < i; ++j) {
      if (!placed[j]) continue;
      // Both directions are tested, since a small object's centre can lie in a large one's box
      // while the large one's centre lies well outside the small box.
      const bool iInJ = footprints[j] && InsideFromAbove(centre, *footprints[j]);
      const bool jInI = footprints[i] && InsideFromAbove(placed[j]->transform()->position(), *footprints[i]);
      if (!iInJ && !jInI) continue;
      const LevelPlacement& a = layout.placements[i];
      const LevelPlacement& b = layout.placements[j];
      errors.push_back(fmt::format("{}: {}: \"{}\" stands inside {} (\"{}\" at {:g})", layout.file, a.path,
                                   a.templateName, b.path, b.templateName, b.distance));
    }
  }
  // Destroyed last, because `placed` refers to a list inside the builder that sits on the probe.
  rt.DestroyImmediate(probe);
  return errors.size() == before;
}

namespace {
// `sawdash --check-content` runs these on every level file.
const bool kLevelChecksRegistered = engine::ContentLoader::AddValidator([](engine::ContentErrors& errors) {
  std::vector<std::string> problems;
  for (const std::string& name : LevelLayout::AllNames()) {
    LevelLayout layout;
    std::vector<std::string> reading;  // reported by the level files' own validator
    LevelLayout::Load(name, layout, reading);
    LevelChecks::Check(layout, problems);
  }
  // Handed on once all levels are done, so the problems keep the order of the sorted level names.
  for (auto& p : problems) errors.Add(std::move(p));
});
}  // namespace
