/*
 * Lays a level's track, finish line and placements as objects below its own, from a layout read
 * from disk or handed in. Awake calls Build(), which loads the file and passes the layout to
 * Build(layout). The spline comes first there, because the finish line and the placements take
 * their position and direction from it by distance. Place copies a template, then ApplyOverrides
 * and WriteGates adjust the copy before EndBuild. Problems gather in errors_ without stopping the
 * build: a placement that cannot be made leaves an empty entry.
 */
#include "game/level/LevelBuilder.h"

#include <algorithm>

#include "engine/content/JsonFields.h"
#include "engine/content/Resources.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Quoted.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "game/framework/ReferenceManager.h"
#include "game/level/GateRule.h"
#include "game/level/TrackRoad.h"
#include "game/player/FinishSpawner.h"
#include "game/world/Gate.h"

using engine::Vec3;
using nlohmann::json;

SAWDASH_REGISTER_COMPONENT(LevelBuilder);

void LevelBuilder::Awake() { Build(); }

void LevelBuilder::Build() {
  LevelLayout layout;
  std::vector<std::string> errors;
  // The result is not tested: after a failed read the layout still holds a straight fallback
  // track, so there is something to build.
  LevelLayout::Load(level, layout, errors);
  Build(layout);
  // Build(layout) clears errors_, so the reading problems wait in the local list and are joined
  // here, ahead of the building problems.
  errors.insert(errors.end(), errors_.begin(), errors_.end());
  errors_ = std::move(errors);
  for (const std::string& e : errors_) engine::Log::Warning(e);
}

void LevelBuilder::Build(const LevelLayout& layout) {
  layout_ = layout;
  errors_.clear();
  placed_.clear();
  engine::Runtime& rt = engine::Runtime::Current();
  engine::Transform* root = transform();
  // A rebuild replaces what an earlier build made.
  for (int i = root->childCount() - 1; i >= 0; --i) {
    const std::string& n = root->GetChild(i)->gameObject()->name();
    if (n == kTrackName || n == kFinishName || n == kFinishSetName || n == kPlacementsName)
      engine::DestroyImmediate(root->GetChild(i)->gameObject());
  }
  rt.BeginBuild();  // placements wake once their overrides are in

  engine::GameObject* trackGo = rt.CreateObject(kTrackName, root);
  engine::SplinePath* path = trackGo->AddComponent<engine::SplinePath>();
  path->SetPoints(layout.points);
  track_ = path;
  TrackRoad* road = trackGo->AddComponent<TrackRoad>();
  road->width = layout.width;
  road->ground = layout.ground;
  road->roadMaterial = roadMaterial;

  const float length = path->Length();
  // A negative finish means none was given. On a track 200 long that puts the line at 190, while a
  // given 250 is pulled back to 200; on a track 6 long the default becomes 0.
  finishDistance_ =
      layout.finish >= 0.0f ? std::min(layout.finish, length) : std::max(0.0f, length - kFinishFromEnd);
  const engine::SplineSample at = path->SampleAtDistance(finishDistance_);
  engine::GameObject* finish = rt.CreateObject(kFinishName, root);
  finish->SetTag(kFinishTag);
  finish->transform()->SetPositionAndRotation(at.position, at.Rotation());
  auto* box = finish->AddComponent<engine::BoxCollider>();
  box->SetIsTrigger(true);
  // Centred at 1.5 with a height of 3, the trigger reaches from the road's surface upwards.
  box->SetCenter(Vec3(0, 1.5f, 0));
  box->SetSize(Vec3(layout.width, 3.0f, 1.0f));
  engine::GameObject* strip = rt.CreateObject("Strip", finish->transform());
  strip->transform()->SetLocalPosition(Vec3(0, 0.02f, 0));
  strip->transform()->SetLocalScale(Vec3(layout.width, 0.04f, 1.2f));
  strip->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshLibrary::Get("Box"));
  strip->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::MaterialLibrary::Get("Solid"));

  // The finish set stands just beyond the finish line, facing along the road, and runs on past its end.
  engine::GameObject* spawner = rt.CreateObject(kFinishSetName, root);
  spawner->transform()->SetPositionAndRotation(at.position + at.tangent * kFinishSetAfterLine, at.Rotation());
  spawner->AddComponent<FinishSpawner>();

  engine::GameObject* placements = rt.CreateObject(kPlacementsName, root);
  // Empty results are kept too, so placed_[i] belongs to layout.placements[i]; LevelChecks pairs
  // the two lists by index.
  for (const LevelPlacement& p : layout.placements) placed_.emplace_back(Place(p, placements->transform()));
  rt.EndBuild();

  if (ReferenceManager::instance)
    ReferenceManager::instance->trackSplinePath = path;
  else if (!gameObject()->IsTemplateTree())  // a copy that never wakes (the content check) runs no one
    engine::Log::Warning(
        "LevelBuilder: the scene has no ReferenceManager; the track is not handed to the runner");
}

// Makes one placement: loads the template, finds the spot on the spline, copies the template there
// and applies the placement's own values. Returns null when the template is unknown or the copy
// fails. It needs track_ to be set already.
engine::GameObject* LevelBuilder::Place(const LevelPlacement& p, engine::Transform* parent) {
  engine::GameObject* tpl = engine::Resources::Load(p.templateName);
  if (!tpl) {
    errors_.push_back(layout_.file + ": " + p.path + ".template: unknown template " +
                      engine::Quoted(p.templateName));
    return nullptr;
  }
  engine::SplinePath* path = track_.get();
  const float length = path->Length();
  // This is reported, but the placement is still made.
  if (p.distance > length)
    errors_.push_back(layout_.file + ": " + p.path + ".distance: beyond the end of the track (" +
                      std::to_string(static_cast<int>(length)) + ")");
  const engine::SplineSample at = path->SampleAtDistance(p.distance);
  // Side and height follow the road's own right and up directions at that point, so an offset
  // stays beside the road through bends and slopes.
  const Vec3 position = at.position + at.Right() * p.side + at.up * p.height;
  // The yaw turns the copy about the road's up direction, on top of the road's heading: 0 faces
  // along the track and 180 back down it.
  const engine::Quat rotation = glm::angleAxis(p.yaw * engine::math::kDeg2Rad, at.up) * at.Rotation();
  engine::GameObject* go = engine::Instantiate(tpl, position, rotation, parent);
  if (!go) return nullptr;
  if (!p.name.empty()) go->SetName(p.name);
  // The overrides go in before the gates, so where both set the same gate the "gates" text has the
  // last word.
  ApplyOverrides(go, p);
  if (!p.gates.is_null()) WriteGates(go, p, layout_.file, errors_);
  return go;
}

void LevelBuilder::WriteGates(engine::GameObject* placed, const LevelPlacement& p, const std::string& file,
                              std::vector<std::string>& errors) {
  const std::string field = file + ": " + p.path + ".gates";
  const std::vector<Gate*> gates = placed->GetComponentsInChildren<Gate>(/*includeInactive=*/true);
  if (!p.gates.is_array()) {
    errors.push_back(field + ": expected a list of gates such as [\"x2\", \"-6\"]");
    return;
  }
  // Texts and gates are matched by index, so with a differing count nothing is written: one text
  // for a pair could belong to either gate.
  if (p.gates.size() != gates.size()) {
    errors.push_back(field + ": " + std::to_string(p.gates.size()) + " gate(s) given; \"" + p.templateName +
                     "\" has " + std::to_string(gates.size()));
    return;
  }
  for (size_t i = 0; i < gates.size(); ++i) {
    const nlohmann::json& text = p.gates[i];
    GateRule rule;
    // This message stands for an entry that is no string, as Parse is then not called; a failing
    // Parse replaces it with its own.
    std::string problem = "expected a text such as \"x2\"";
    if (!text.is_string() || !GateRule::Parse(text.get<std::string>(), rule, problem)) {
      errors.push_back(field + "[" + std::to_string(i) + "]: " + problem);
      continue;
    }
    gates[i]->gateOperation = rule.operation;
    gates[i]->gateValue = rule.value;
    gates[i]->SetGate(GateRule::Sign(rule.operation), rule.Positive());
  }
}

// Each key names a component, either on the copy itself ("Gate") or on a child by path.
// "GateLeft/Label:WorldText" splits at the first colon into the child "GateLeft/Label" and the
// type "WorldText". A key that fails is reported and skipped, and the others still apply.
void LevelBuilder::ApplyOverrides(engine::GameObject* go, const LevelPlacement& p) {
  if (!p.overrides.is_object()) return;
  for (auto& [key, fields] : p.overrides.items()) {
    const std::string path = p.path + ".overrides." + key;
    std::string child, type = key;
    if (auto colon = key.find(':'); colon != std::string::npos) {
      child = key.substr(0, colon);
      type = key.substr(colon + 1);
    }
    engine::Transform* t = child.empty() ? go->transform() : go->transform()->Find(child);
    if (!t) {
      errors_.push_back(layout_.file + ": " + path + ": no child " + engine::Quoted(child));
      continue;
    }
    engine::Component* target = nullptr;
    // The loop runs on after a match, so among several components of one type the last is the
    // target.
    for (auto& c : t->gameObject()->components())
      if (type == c->TypeName()) target = c.get();
    if (!target) {
      errors_.push_back(layout_.file + ": " + path + ": no component " + engine::Quoted(type));
      continue;
    }
    if (!fields.is_object()) {
      errors_.push_back(layout_.file + ": " + path + ": expected an object");
      continue;
    }
    // Turns a reference in a field into an object: {"template": name} gives the loaded template,
    // {"ref": path} an object below this copy, and an empty path the copy itself. A value of
    // neither form gives null with no message set.
    auto resolve = [go](const json& v, std::string& err) -> engine::Object* {
      if (!v.is_object()) return nullptr;
      if (auto tn = v.find("template"); tn != v.end() && tn->is_string()) {
        engine::GameObject* g = engine::Resources::Load(tn->get<std::string>());
        if (!g) err = "unknown template " + engine::Quoted(tn->get<std::string>());
        return g;
      }
      auto r = v.find("ref");
      if (r == v.end() || !r->is_string()) return nullptr;
      const std::string ref = r->get<std::string>();
      engine::Transform* found = ref.empty() ? go->transform() : go->transform()->Find(ref);
      if (!found) err = "no object at " + engine::Quoted(ref);
      return found ? found->gameObject() : nullptr;
    };
    engine::JsonFieldReader reader(fields, layout_.file, path, resolve, errors_);
    target->Fields(reader);
    reader.ReportUnknownKeys({"comment"});
  }
}

void LevelBuilder::Fields(engine::FieldVisitor& v) {
  v("level", level);
  v("roadMaterial", roadMaterial);
}
