/*
 * Turns named text operations into calls on hooks. Call takes the text, tries it first as a name
 * with a number and then as a bare name, and runs the matching method, which invokes its hook. An
 * absent hook is passed over silently, except in OnEventsIndex, which logs it. Fields gives the
 * visitor each hook under its member name; no other state is kept between calls.
 */
#include "game/framework/AnimationEventTrigger.h"

#include <charconv>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace Norvel {

SAWDASH_REGISTER_COMPONENT(AnimationEventTrigger);

namespace {

// Args is deduced from both the hook and the arguments, so the types must match exactly: a
// Hook<int> needs an int, not a short.
template <class... Args>
void InvokeIfPresent(AnimationEventTrigger::Hook<Args...>& hook, Args... args) {
  if (hook.Present()) hook.Invoke(args...);
}

/// "Name 12" → name and number; false when the text is not of that form.
bool SplitNumber(std::string_view operation, std::string_view& name, int& number) {
  const size_t space = operation.find(' ');
  if (space == std::string_view::npos) return false;
  name = operation.substr(0, space);
  const std::string_view digits = operation.substr(space + 1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The number must fill the rest of the text. "OnPunch 3" gives 3 and "OnEventsIndex -1" gives
  // -1, while "OnPunch 3x", "OnPunch " and a value too large for int are refused.
  return ec == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

void AnimationEventTrigger::OnEventsIndex(int onEventsIndex) {
  // The parser accepts negative numbers, so the lower bound is needed before the cast to size_t
  // below.
  if (onEventsIndex < 0 || onEventsIndex >= static_cast<int>(EventsIndex.size())) {
    engine::Log::Error(fmt::format("AnimationEventTrigger on {}: EventsIndex has no entry {} (it holds {})",
                                   name(), onEventsIndex, EventsIndex.size()));
    return;
  }
  Hook<>& hook = EventsIndex[static_cast<size_t>(onEventsIndex)];
  if (!hook.Present()) {
    engine::Log::Error(
        fmt::format("AnimationEventTrigger on {}: EventsIndex[{}] has no hook", name(), onEventsIndex));
    return;
  }
  hook.Invoke();
}

void AnimationEventTrigger::OnPunch(int count) { InvokeIfPresent(Punch, count); }
void AnimationEventTrigger::OnEvent() { InvokeIfPresent(Event); }
void AnimationEventTrigger::Trigger1() { InvokeIfPresent(Trigger1Event); }
void AnimationEventTrigger::Walking() { InvokeIfPresent(OnWalking); }
void AnimationEventTrigger::Running() { InvokeIfPresent(OnRunning); }
void AnimationEventTrigger::OnAnimationEnded() { InvokeIfPresent(OnAnimationEnd); }

void AnimationEventTrigger::Fields(engine::FieldVisitor& v) {
  v("Punch", Punch);
  v("Event", Event);
  v("Trigger1Event", Trigger1Event);
  v("OnWalking", OnWalking);
  v("OnRunning", OnRunning);
  v("OnAnimationEnd", OnAnimationEnd);
  v("EventsIndex", EventsIndex);
}

bool AnimationEventTrigger::Call(std::string_view operation) {
  std::string_view name;
  int number = 0;
  // Text with a valid number is settled in this block, so "Walking 2" returns false and does not
  // run Walking. "OnPunch" without a number matches no bare name and also returns false. True
  // means the name was known, not that a hook ran: an index outside the list still returns true.
  if (SplitNumber(operation, name, number)) {
    if (name == "OnEventsIndex")
      OnEventsIndex(number);
    else if (name == "OnPunch")
      OnPunch(number);
    else
      return false;
    return true;
  }
  if (operation == "OnEvent")
    OnEvent();
  else if (operation == "Trigger1")
    Trigger1();
  else if (operation == "Walking")
    Walking();
  else if (operation == "Running")
    Running();
  else if (operation == "OnAnimationEnded")
    OnAnimationEnded();
  else
    return false;
  return true;
}

}  // namespace Norvel
