#pragma once
// AnimatorController: the states, parameters and transitions an Animator runs.
// Defined in content (content/animators/NAME.json) or built in (the runner,
// zombies, bosses, pads; a file of the same name replaces the built-in one):
//
//   { "parameters": {"Run": "bool", "Die": "trigger"},
//     "defaultState": "Idle",
//     "states": [ {"name": "Idle", "clip": "Idle"},
//                 {"name": "Run", "clip": "Run", "speed": 1.2},
//                 {"name": "Die", "clip": "Die", "loop": false} ],
//     "transitions": [
//       {"from": "*", "except": ["Die"], "to": "Die", "when": ["Die"], "duration": 0.1},
//       {"from": ["Idle", "Run"], "to": "Run", "when": ["Run"]},
//       {"from": ["Idle", "Run"], "to": "Idle"},
//       {"from": "Hit", "to": "Idle", "exitTime": 1} ] }
//
// How transitions are chosen, every frame: among the transitions that leave
// the current state ("from" names it, or is "*" and "except" does not), the
// first in file order whose conditions all hold wins. A condition is a bool
// that must be true ("Run"), false ("!Run"), or a trigger that must be set.
// "exitTime" (in clip lengths) also requires the state to have played that
// long. When the winner leads to the current state nothing happens (unless
// "canTransitionToSelf", which restarts it), so list order is priority and a
// state stays while its own condition holds. "from": "@moving" stands for
// every state that no "except" list of the file names. Triggers in the winner's
// conditions are consumed when it fires; other triggers stay set.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::anim {

struct AnimationClip;

enum class ParameterType { Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  ParameterType type = ParameterType::Bool;
  bool defaultValue = false;
};

struct AnimatorCondition {
  int parameter = -1;  ///< index into the controller's parameters
  bool value = true;   ///< for bools: the value required
};

struct AnimatorStateDef {
  std::string name;
  const AnimationClip* clip = nullptr;  ///< nullptr: the rest pose
  float speed = 1.0f;
  bool loop = true;
};

struct AnimatorTransition {
  bool fromAny = false;
  std::vector<int> from;    ///< state indices (when not fromAny)
  std::vector<int> except;  ///< with fromAny
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  float duration = 0.15f;  ///< blend time, seconds
  float exitTime = -1.0f;  ///< < 0: none
  bool canTransitionToSelf = false;

  bool Leaves(int state) const;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  int FindState(std::string_view state) const;
  int FindParameter(std::string_view parameter) const;

  /// The controller of that name: content/animators/NAME.json if present, else
  /// the built-in one; nullptr (with a warning) when neither exists or the file is bad.
  static std::shared_ptr<const AnimatorController> Get(const std::string& name);
  /// Parses a definition; problems are added to `errors` as "DISPLAY: field: message"
  /// and nullptr is returned when any was found.
  static std::shared_ptr<AnimatorController> Parse(const std::string& text, const std::string& name,
                                                   const std::string& displayName,
                                                   std::vector<std::string>& errors);
  /// Names of the built-in controllers.
  static std::vector<std::string> BuiltInNames();
  /// Forgets loaded controllers (tests).
  static void ClearCache();
};

}  // namespace engine::anim
