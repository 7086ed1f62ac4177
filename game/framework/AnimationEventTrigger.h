#pragma once
// AnimationEventTrigger: a relay placed next to an animator. Animation events
// (named calls on the frames of a clip, arriving through Call("Walking"),
// Call("OnPunch 3")...) become designer-wired hooks. Each hook holds designer
// actions and code listeners; a hook with neither is absent and is skipped.
#include <string_view>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"

namespace Norvel {

class AnimationEventTrigger : public engine::Behaviour {
  SAWDASH_COMPONENT(AnimationEventTrigger)
 public:
  /// One hook: designer actions (content: {"actions": [...]}) and code
  /// listeners. Designer actions take no arguments; listeners get them.
  template <class... Args>
  struct Hook {
    engine::ActionList actions;
    engine::Event<Args...> listeners;
    bool Present() const { return !actions.Empty() || !listeners.Empty(); }
    void Invoke(Args... args) {
      actions.Invoke();
      listeners.Invoke(args...);
    }
    void Fields(engine::FieldVisitor& v) { actions.Fields(v); }
  };

  Hook<int> Punch;
  Hook<> Event;
  Hook<> Trigger1Event;
  Hook<> OnWalking;
  Hook<> OnRunning;
  Hook<> OnAnimationEnd;
  std::vector<Hook<>> EventsIndex;

  /// The hook at that index of EventsIndex; an index outside the list, or an
  /// absent hook there, is a configuration error: logged, nothing invoked.
  void OnEventsIndex(int onEventsIndex);
  /// Punch, with the count.
  void OnPunch(int count);
  void OnEvent();
  void Trigger1();
  void Walking();
  void Running();
  void OnAnimationEnded();

  void Fields(engine::FieldVisitor& v) override;
  /// The operations by name; the two with a number take it after a space ("OnPunch 3").
  bool Call(std::string_view operation) override;
};

}  // namespace Norvel
