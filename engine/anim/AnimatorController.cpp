/*
 * Turns controller definitions written as JSON into AnimatorController objects, with state,
 * parameter and clip names resolved to indices and pointers, and keeps the results by name. Get
 * looks in the cache, then for a file in the content root's animators folder, then among the texts
 * below; file and built-in text both go through Parse. Parse reads parameters and states before
 * transitions, which refer to both by index. It returns nullptr on any error, so callers never
 * receive a half-built controller. A validator registered at start-up runs the same Parse over the
 * folder's .json files.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/anim/AnimationClips.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Quoted.h"

namespace engine::anim {
namespace {
using json = nlohmann::json;

// The runner's locomotion states: each leaves for the first of these whose flag is up.
constexpr const char* kRunner = R"({
  "parameters": {"Run": "bool", "Fall": "bool", "Attack": "bool", "LAttack": "bool", "RAttack": "bool",
                 "Jumping": "bool", "JumpingAttack": "bool", "Naruto": "bool", "BossAttack": "bool",
                 "Die": "trigger", "Dance": "trigger"},
  "defaultState": "Idle",
  "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Run", "clip": "Run"},
             {"name": "Naruto", "clip": "Naruto"}, {"name": "AttackLeft", "clip": "AttackLeft"},
             {"name": "AttackRight", "clip": "AttackRight"}, {"name": "BossAttack", "clip": "BossAttack"},
             {"name": "Fall", "clip": "Fall"}, {"name": "JumpSpin", "clip": "JumpSpin"},
             {"name": "JumpAttack", "clip": "JumpAttack"}, {"name": "Die", "clip": "Die"},
             {"name": "Dance", "clip": "Dance"}],
  "transitions": [
    {"from": "*", "except": ["Die"], "to": "Die", "when": ["Die"], "duration": 0.1},
    {"from": "*", "except": ["Die", "Dance"], "to": "Dance", "when": ["Dance"], "duration": 0.2},
    {"from": "Dance", "to": "Run", "when": ["Run"]},
    {"from": "@moving", "to": "JumpAttack", "when": ["JumpingAttack"], "duration": 0.1},
    {"from": "@moving", "to": "JumpSpin", "when": ["Jumping"], "duration": 0.1},
    {"from": "@moving", "to": "Fall", "when": ["Fall"]},
    {"from": "@moving", "to": "BossAttack", "when": ["BossAttack"]},
    {"from": "@moving", "to": "Naruto", "when": ["Naruto"]},
    {"from": "@moving", "to": "AttackLeft", "when": ["LAttack"], "duration": 0.1},
    {"from": "@moving", "to": "AttackRight", "when": ["RAttack"], "duration": 0.1},
    {"from": "@moving", "to": "AttackRight", "when": ["Attack"], "duration": 0.1},
    {"from": "@moving", "to": "Run", "when": ["Run"]},
    {"from": "@moving", "to": "Idle", "duration": 0.2}
  ]})";

// List order is the priority: with Run and Walk both true, Run wins. The last entry has no
// condition, so it brings the state back to Idle once all three flags are down.
constexpr const char* kZombie = R"({
  "parameters": {"Walk": "bool", "Run": "bool", "Talk": "bool"},
  "defaultState": "Idle",
  "states": [{"name": "Idle", "clip": "ZombieIdle"}, {"name": "Walk", "clip": "ZombieWalk"},
             {"name": "Run", "clip": "ZombieRun"}, {"name": "Talk", "clip": "Talk"}],
  "transitions": [
    {"from": "*", "to": "Run", "when": ["Run"]},
    {"from": "*", "to": "Walk", "when": ["Walk"]},
    {"from": "*", "to": "Talk", "when": ["Talk"]},
    {"from": "*", "to": "Idle", "duration": 0.25}
  ]})";

// One Hit trigger serves both sides, and the HitLeft bool picks which. A new hit restarts the clip
// even in the same state; otherwise Idle returns after one clip length.
constexpr const char* kBoss = R"({
  "parameters": {"Hit": "trigger", "HitLeft": "bool"},
  "defaultState": "Idle",
  "states": [{"name": "Idle", "clip": "ZombieIdle"}, {"name": "HitLeft", "clip": "HitLeft"},
             {"name": "HitRight", "clip": "HitRight"}],
  "transitions": [
    {"from": "*", "to": "HitLeft", "when": ["Hit", "HitLeft"], "duration": 0.05, "canTransitionToSelf": true},
    {"from": "*", "to": "HitRight", "when": ["Hit", "!HitLeft"], "duration": 0.05, "canTransitionToSelf": true},
    {"from": ["HitLeft", "HitRight"], "to": "Idle", "exitTime": 1, "duration": 0.15}
  ]})";

constexpr const char* kBossFigure = R"({
  "parameters": {"Yell": "trigger"},
  "defaultState": "Idle",
  "states": [{"name": "Idle", "clip": "ZombieIdle"}, {"name": "Yell", "clip": "Yell"}],
  "transitions": [
    {"from": "*", "to": "Yell", "when": ["Yell"], "duration": 0.1},
    {"from": "Yell", "to": "Idle", "exitTime": 1, "duration": 0.3}
  ]})";

// The zero durations are written out because an omitted duration means a 0.15 second blend, and
// the pad switches poses without one.
constexpr const char* kJumpPad = R"({
  "parameters": {"Jump": "trigger"},
  "defaultState": "Idle",
  "states": [{"name": "Idle", "clip": "PadIdle"}, {"name": "Jump", "clip": "PadJump"}],
  "transitions": [
    {"from": "*", "to": "Jump", "when": ["Jump"], "duration": 0, "canTransitionToSelf": true},
    {"from": "Jump", "to": "Idle", "exitTime": 1, "duration": 0}
  ]})";

// With no parameters and no transitions, nothing leaves Idle by itself; code has to switch to Open
// by name.
constexpr const char* kUpgradePad = R"({
  "parameters": {},
  "defaultState": "Idle",
  "states": [{"name": "Idle", "clip": "PadIdle"}, {"name": "Open", "clip": "PadOpen"}],
  "transitions": []})";

struct BuiltIn {
  const char* name;
  const char* text;
};
// A new built-in needs a row here to be found by Get and listed by BuiltInNames. "Character" has
// no row because it is built from the clip list, so both functions treat it separately.
constexpr BuiltIn kBuiltIns[] = {{"Runner", kRunner},   {"Zombie", kZombie},
                                 {"Boss", kBoss},       {"BossFigure", kBossFigure},
                                 {"JumpPad", kJumpPad}, {"UpgradePad", kUpgradePad}};

// Every clip as a state of its name, no transitions: for props and tests.
std::shared_ptr<AnimatorController> AllClips() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "Character";
  for (const auto& n : AnimationClips::Names()) {
    const AnimationClip* clip = AnimationClips::Find(n);
    // Filled by position, so the order must match the fields of AnimatorStateDef: name, clip,
    // speed, loop. The clip is dereferenced, so Find has to know each name that Names lists.
    c->states.push_back({n, clip, 1.0f, clip->loop});
  }
  // FindState gives -1 when there is no Idle clip; max turns that into 0, the first state.
  c->defaultState = std::max(0, c->FindState("Idle"));
  return c;
}

// A static inside the function is built on first use, so callers don't depend on initialisation
// order between source files. Entries may hold nullptr, which records a name that failed to load.
std::map<std::string, std::shared_ptr<const AnimatorController>>& Cache() {
  static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
  return cache;
}
}  // namespace

// Only one of the two lists counts: `except` with fromAny, `from` without it. In the runner, Die
// is state 9 and the Die transition excepts it, so Leaves(9) is false and Leaves(0) is true.
bool AnimatorTransition::Leaves(int state) const {
  if (fromAny) return std::find(except.begin(), except.end(), state) == except.end();
  return std::find(from.begin(), from.end(), state) != from.end();
}

// Returns the first exact match or -1. Parse relies on the -1 both to report unknown names and to
// detect duplicates.
int AnimatorController::FindState(std::string_view state) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == state) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view parameter) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameter) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& text,
                                                              const std::string& name,
                                                              const std::string& shown,
                                                              std::vector<std::string>& errors) {
  // The list may already hold messages, as when Get tries a built-in after a bad file. If the file
  // left 2 errors, the built-in still succeeds as long as the count stays at 2.
  const size_t before = errors.size();
  // The false turns exceptions off, so malformed text yields a discarded value, tested next.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    errors.push_back(shown + ": expected a JSON object");
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  // Records a problem and lets parsing go on, so one run can report several mistakes in a
  // definition.
  auto fail = [&](const std::string& field, const std::string& msg) {
    errors.push_back(shown + ": " + field + ": " + msg);
  };

  if (auto it = root.find("parameters"); it != root.end()) {
    if (!it->is_object())
      fail("parameters", "expected an object of names to \"bool\" or \"trigger\"");
    else
      for (auto& [pname, type] : it->items()) {
        // The library's default object type sorts its keys, so indices follow the alphabet and not
        // the file: the zombie gets Run 0, Talk 1, Walk 2. Nothing here depends on it, as
        // conditions look parameters up by name.
        AnimatorParameter p{pname};
        if (type == "bool")
          p.type = ParameterType::Bool;
        else if (type == "trigger")
          p.type = ParameterType::Trigger;
        else {
          fail("parameters." + pname, "expected \"bool\" or \"trigger\"");
          continue;
        }
        c->parameters.push_back(p);
      }
  }
  const json* states = root.contains("states") ? &root["states"] : nullptr;
  if (!states || !states->is_array() || states->empty()) {
    // Stops at once, because transitions and the default state would have nothing to refer to.
    fail("states", "expected a non-empty list of states");
    return nullptr;
  }
  for (size_t i = 0; i < states->size(); ++i) {
    const json& s = (*states)[i];
    const std::string field = "states[" + std::to_string(i) + "]";
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      fail(field, "expected {\"name\": ..., \"clip\": ...}");
      // Skipping an entry shifts the indices of later states, which does no harm because the
      // recorded error already makes the whole parse return nullptr.
      continue;
    }
    AnimatorStateDef st;
    st.name = s["name"].get<std::string>();
    // Has to run before the push_back below, or each state would find itself.
    if (c->FindState(st.name) >= 0) fail(field + ".name", "state \"" + st.name + "\" is listed twice");
    // A missing or null clip is allowed and leaves the state with the rest pose.
    if (auto clip = s.find("clip"); clip != s.end() && !clip->is_null()) {
      if (!clip->is_string() || !(st.clip = AnimationClips::Find(clip->get<std::string>())))
        fail(field + ".clip", "unknown clip " + clip->dump());
    }
    // The clip's own setting is the default, so the clip must be resolved first; a "loop" field
    // then overrides it. A state without a clip loops.
    st.loop = st.clip ? st.clip->loop : true;
    if (auto l = s.find("loop"); l != s.end()) {
      if (l->is_boolean())
        st.loop = l->get<bool>();
      else
        fail(field + ".loop", "expected true or false");
    }
    if (auto sp = s.find("speed"); sp != s.end()) {
      if (sp->is_number())
        st.speed = sp->get<float>();
      else
        fail(field + ".speed", "expected a number");
    }
    c->states.push_back(st);
  }
  // Without this field the index stays 0, the first state listed.
  if (auto d = root.find("defaultState"); d != root.end()) {
    const int idx = d->is_string() ? c->FindState(d->get<std::string>()) : -1;
    if (idx < 0)
      fail("defaultState", "expected the name of a state");
    else
      c->defaultState = idx;
  }
  // "@moving": every state that no "except" list names (the runner's locomotion states).
  std::vector<int> moving;
  if (auto t = root.find("transitions"); t != root.end() && t->is_array()) {
    // Gathered in a separate pass, because a transition may use "@moving" ahead of the one whose
    // "except" matters. Unknown names add -1, which matches no state, and are reported later. The
    // runner excepts Die (9) and Dance (10), leaving states 0 to 8.
    std::vector<int> excluded;
    for (const json& tr : *t)
      if (tr.is_object() && tr.contains("except") && tr["except"].is_array())
        for (const json& e : tr["except"])
          if (e.is_string()) excluded.push_back(c->FindState(e.get<std::string>()));
    for (size_t i = 0; i < c->states.size(); ++i)
      if (std::find(excluded.begin(), excluded.end(), static_cast<int>(i)) == excluded.end())
        moving.push_back(static_cast<int>(i));
  }
  // Accepts a single name or a list of names, so "from": "Dance" and "from": ["Dance"] mean the
  // same.
  auto stateList = [&](const json& v, const std::string& field, std::vector<int>& out) {
    auto one = [&](const json& e) {
      const int idx = e.is_string() ? c->FindState(e.get<std::string>()) : -1;
      if (idx < 0)
        fail(field, "unknown state " + e.dump());
      else
        out.push_back(idx);
    };
    if (v.is_array())
      for (const json& e : v) one(e);
    else
      one(v);
  };
  if (auto t = root.find("transitions"); t != root.end()) {
    if (!t->is_array())
      fail("transitions", "expected a list");
    else
      for (size_t i = 0; i < t->size(); ++i) {
        const json& tr = (*t)[i];
        const std::string field = "transitions[" + std::to_string(i) + "]";
        if (!tr.is_object()) {
          fail(field, "expected an object");
          continue;
        }
        AnimatorTransition x;
        // A transition without "from" leaves any state. The two special words count only as a
        // plain string; inside a list they are looked up as state names.
        const json from = tr.value("from", json("*"));
        if (from == "*")
          x.fromAny = true;
        else if (from == "@moving")
          x.from = moving;
        else
          stateList(from, field + ".from", x.from);
        if (tr.contains("except")) stateList(tr["except"], field + ".except", x.except);
        if (!tr.contains("to"))
          fail(field + ".to", "missing");
        else {
          std::vector<int> to;
          stateList(tr["to"], field + ".to", to);
          if (to.size() == 1) x.to = to[0];
        }
        if (auto w = tr.find("when"); w != tr.end()) {
          if (!w->is_array())
            fail(field + ".when", "expected a list of parameter names");
          else
            for (const json& cond : *w) {
              std::string n = cond.is_string() ? cond.get<std::string>() : "";
              AnimatorCondition cd;
              // "!HitLeft" becomes the name HitLeft with a required value of false. The mark must
              // go before the lookup, which compares whole names.
              if (!n.empty() && n[0] == '!') cd.value = false, n.erase(0, 1);
              cd.parameter = c->FindParameter(n);
              if (cd.parameter < 0)
                fail(field + ".when", "unknown parameter " + cond.dump());
              else if (!cd.value && c->parameters[cd.parameter].type == ParameterType::Trigger)
                fail(field + ".when", "a trigger cannot be negated: " + cond.dump());
              else
                x.conditions.push_back(cd);
            }
        }
        if (auto d = tr.find("duration"); d != tr.end()) {
          // Zero is valid and means no blend; a negative number is an error. When the field is
          // absent the default of 0.15 seconds stays.
          if (d->is_number() && d->get<float>() >= 0)
            x.duration = d->get<float>();
          else
            fail(field + ".duration", "expected a number of seconds ≥ 0");
        }
        if (auto e = tr.find("exitTime"); e != tr.end()) {
          // Negative numbers pass, and mean the same as leaving the field out: no exit time.
          if (e->is_number())
            x.exitTime = e->get<float>();
          else
            fail(field + ".exitTime", "expected a number");
        }
        if (auto s = tr.find("canTransitionToSelf"); s != tr.end())
          x.canTransitionToSelf = s->is_boolean() && s->get<bool>();
        // Keeps file order, which decides between transitions that could fire together.
        c->transitions.push_back(std::move(x));
      }
  }
  if (errors.size() != before) return nullptr;
  return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Get(const std::string& name) {
  auto& cache = Cache();
  // A stored nullptr is returned too, so a name that failed is neither searched for nor warned
  // about again until ClearCache.
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<const AnimatorController> result;
  std::vector<std::string> errors;
  // A slash or ".." could lead out of the animators folder, so such names skip the file and are
  // compared with the built-in ones only.
  const bool safeName =
      !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
  const auto file = ContentLoader::Root() / "animators" / (name + ".json");
  // With an error code, a failed file check counts as "not there" instead of throwing.
  std::error_code ec;
  if (safeName && std::filesystem::exists(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    result = Parse(ss.str(), name, ContentLoader::DisplayPath(file), errors);
  }
  // Also reached when a file exists but doesn't parse: a broken Zombie.json falls back to the
  // built-in zombie, and its errors are still logged below.
  if (!result) {
    if (name == "Character") result = AllClips();
    for (const BuiltIn& b : kBuiltIns)
      if (name == b.name) result = Parse(b.text, name, std::string("built-in animator ") + b.name, errors);
  }
  for (const auto& e : errors) Log::Warning(e);
  if (!result) Log::Warningf("animator: no controller named {}", Quoted(name));
  cache[name] = result;
  return result;
}

std::vector<std::string> AnimatorController::BuiltInNames() {
  std::vector<std::string> out{"Character"};
  for (const BuiltIn& b : kBuiltIns) out.push_back(b.name);
  return out;
}

// Controllers still held through a shared_ptr stay alive; the next Get by name loads afresh.
void AnimatorController::ClearCache() { Cache().clear(); }

}  // namespace engine::anim

namespace engine::anim {
namespace {
// `sawdash --check-content` reads every controller of content/animators/ too.
const bool kAnimatorsValidated = ContentLoader::AddValidator([](ContentErrors& errors) {
  // Given to the iterator so that a missing animators folder yields no files instead of an
  // exception.
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(ContentLoader::Root() / "animators", ec))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const std::string shown = ContentLoader::DisplayPath(file);
    std::string text, problem;
    if (!ContentLoader::ReadText(file, text, problem)) {
      errors.Add(shown + ": " + problem);
      continue;
    }
    std::vector<std::string> problems;
    // The controller is thrown away, as only the problems matter here. The file stem is the name
    // Get would be asked for.
    AnimatorController::Parse(text, file.stem().string(), shown, problems);
    for (auto& p : problems) errors.Add(std::move(p));
  }
});
}  // namespace
}  // namespace engine::anim
