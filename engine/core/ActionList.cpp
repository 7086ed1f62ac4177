/*
 * Carries out designer hooks one by one; a hook that cannot be carried out costs a warning, and
 * the loop goes on to the next.
 */
#include "engine/core/ActionList.h"

#include "engine/core/Log.h"
#include "engine/core/Quoted.h"

namespace engine {

void ActionList::Invoke() const {
  for (const HookAction& a : actions) {
    GameObject* go = a.target.get();
    if (!go) {
      Log::Warning("Event hook: target missing for action " + Quoted(a.action));
      continue;
    }
    if (a.action == "SetActive") {
      go->SetActive(a.value);
    } else if (a.action == "Call") {
      bool handled = false;
      for (auto& c : go->components()) {
        // With no component named, live components are tried in order until one Call returns true;
        // a named type only narrows which ones are tried.
        if (!c->IsAlive() || (!a.component.empty() && a.component != c->TypeName())) continue;
        if (c->Call(a.operation)) {
          handled = true;
          break;
        }
      }
      if (!handled) Log::Warning("Event hook: " + go->name() + " has no operation " + Quoted(a.operation));
    } else {
      Log::Warning("Event hook: unknown action " + Quoted(a.action));
    }
  }
}

}  // namespace engine
