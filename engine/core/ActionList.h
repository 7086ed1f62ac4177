#pragma once
// Designer event hooks: a list of actions set in content, e.g.
//
//   "AwakeEvent": [ {"target": {"ref": "Confetti"}, "action": "SetActive", "value": true},
//                   {"target": {"ref": "Door"}, "action": "Call", "component": "Animator", "operation":
//                   "Open"} ]
//
// Invoke() runs them in order; an empty list does nothing. A target that is
// missing is skipped with a warning.
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

struct HookAction {
  Ref<GameObject> target;
  std::string action = "SetActive";  ///< "SetActive" or "Call"
  bool value = true;                 ///< for SetActive
  std::string component;             ///< for Call: the component type name ("" = first that answers)
  std::string operation;             ///< for Call: the operation name
  void Fields(FieldVisitor& v) {
    v("target", target);
    v("action", action);
    v("value", value);
    v("component", component);
    v("operation", operation);
  }
};

struct ActionList {
  std::vector<HookAction> actions;
  bool Empty() const { return actions.empty(); }
  void Invoke() const;
  void Fields(FieldVisitor& v) { v("actions", actions); }
};

}  // namespace engine
