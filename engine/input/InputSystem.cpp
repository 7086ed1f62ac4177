/*
 * Turns SDL events into finger and key state, one frame at a time. HandleSdlEvent converts an
 * event to screen pixels and queues it; BeginFrame clears the last frame's marks, feeds the
 * script, takes the queue or the replay's events, applies them in order and then raises the finger
 * events. Injected and scripted input is built as SDL events and joins the same queue, while
 * replayed events enter after conversion. Fingers and keys change only inside BeginFrame, so game
 * code that asks later in the frame gets the same answers throughout.
 */
#include "engine/input/InputSystem.h"

#include <SDL_hints.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"  // Scene.h needs it complete
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/input/Joystick.h"

namespace engine {

namespace {
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
size_t Slot(Key k) { return static_cast<size_t>(k); }
}  // namespace

bool Finger::IsOverGui() const { return system_ && system_->IsOverUi(screen_); }

InputSystem::InputSystem(Runtime& runtime) : runtime_(runtime) {
  hook_ = runtime_.AddHook(FramePhase::Input, kHookOrder, [this] { BeginFrame(); });
}

// The hook's lambda holds this object's address, so it must be gone before the object is.
InputSystem::~InputSystem() { runtime_.RemoveHook(hook_); }

InputSystem& InputSystem::Current() { return Runtime::Current().System<InputSystem>(); }

void InputSystem::ConfigureSdlHints() {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

// ---------------------------------------------------------------- SDL events

void InputSystem::HandleSdlEvent(const SDL_Event& e) {
  const Vec2 screen = ScreenSize();
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // made up from the mouse
      Raw r;
      r.kind = e.type == SDL_FINGERDOWN ? Raw::Kind::Down
               : e.type == SDL_FINGERUP ? Raw::Kind::Up
                                        : Raw::Kind::Move;
      r.device = static_cast<long long>(e.tfinger.touchId);
      r.id = static_cast<long long>(e.tfinger.fingerId);
      // SDL gives touch positions as fractions of the window: 0.5 across a screen 1080 wide is 540
      // pixels.
      r.position = Vec2(e.tfinger.x, e.tfinger.y) * screen;
      // QueueTouch divides by the screen size, so a size of zero ends up here as NaN; stored in a
      // finger, it would spoil its distances and deltas.
      if (!Finite(r.position)) return;
      pending_.push_back(r);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      Raw r;
      r.kind = e.type == SDL_MOUSEBUTTONDOWN ? Raw::Kind::Down : Raw::Kind::Up;
      r.mouse = true;
      // Mouse events carry window coordinates: at a dpiScale of 2, (100, 50) becomes (200, 100).
      r.position = Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)) * Screen::dpiScale();
      pending_.push_back(r);
      return;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      Raw r;
      r.kind = Raw::Kind::Move;
      r.mouse = true;
      r.position = Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)) * Screen::dpiScale();
      pending_.push_back(r);
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.type == SDL_KEYDOWN && e.key.repeat) return;
      const Key key = KeyFromSdl(e.key.keysym.sym);
      if (key == Key::None) return;
      Raw r;
      r.kind = e.type == SDL_KEYDOWN ? Raw::Kind::KeyDown : Raw::Kind::KeyUp;
      r.key = key;
      pending_.push_back(r);
      return;
    }
    case SDL_WINDOWEVENT:
      // The lift is queued like any other event, so it takes effect after the input that came
      // before it, and a recorder sees it too.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pending_.push_back(Raw{Raw::Kind::LiftAll});
      return;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      pending_.push_back(Raw{Raw::Kind::LiftAll});
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------- the frame

void InputSystem::BeginFrame() {
  const double now = runtime_.time().unscaledTime;
  // A finger that came up stays for the rest of that frame, so that handlers and FindFinger can
  // still reach it, and is destroyed here at the start of the next. Pointers to it must not be
  // kept longer.
  std::erase_if(fingers_, [](const std::unique_ptr<Finger>& f) { return f->up_; });
  for (auto& f : fingers_) {
    f->down_ = false;
    f->last_ = f->screen_;
  }
  pressed_.fill(false);
  released_.fill(false);

  // Runs before the queue is taken, so script events that are due now apply in this frame.
  FeedScript(now);
  std::vector<Raw> queue;
  // Events queued from here on, such as by a callback, land in the emptied pending_ and wait for
  // the next frame.
  queue.swap(pending_);
  // A script still advances during a replay, but its events are thrown away here with those of the
  // devices.
  if (replay_) {
    queue.clear();  // the devices are not listened to during a replay
    replay_(queue);
  }
  for (const Raw& e : queue) {
    // The recorder also gets events that Apply will ignore, such as repeats; a replay hands them
    // in again and Apply makes the same choices.
    if (recorder_) recorder_(e);
    Apply(e, now);
  }

  // Rebuilt from scratch because the fingers erased above would leave dangling pointers in it.
  list_.clear();
  for (auto& f : fingers_) {
    f->age_ = static_cast<float>(now - f->downTime_);
    list_.push_back(f.get());
  }
  // fingers_ is in the order of going down, which can differ from index order: with 0 and 1 down,
  // if 0 lifts and a new touch takes its number in a later frame, fingers_ holds 1, 0.
  std::sort(list_.begin(), list_.end(),
            [](const Finger* a, const Finger* b) { return a->index_ < b->index_; });

  // Handlers may inject more input: it waits for the next frame, so the list stays as it is.
  for (Finger* f : list_)
    if (f->down_) onFingerDown.Invoke(*f);
  // A finger that went down and came up within one frame is no longer set, so it gets a down and
  // an up event but none here.
  for (Finger* f : list_)
    if (f->set_) onFingerSet.Invoke(*f);
  for (Finger* f : list_)
    if (f->up_) onFingerUp.Invoke(*f);
}

// Finds a finger still on the screen. One that came up earlier in this frame does not match, so a
// new down with the same ids starts a new Finger. The mouse is matched without ids.
Finger* InputSystem::Active(bool mouse, long long device, long long id) const {
  for (auto& f : fingers_)
    if (f->set_ && f->mouse_ == mouse && (mouse || (f->deviceId_ == device && f->sourceId_ == id)))
      return f.get();
  return nullptr;
}

int InputSystem::FreeIndex() const {
  for (int i = 0;; ++i) {
    bool used = false;
    // Fingers that came up this frame still hold their number: if 0 lifts and another touch lands
    // in the same frame, the new one becomes 1, and no two entries of list_ share an index.
    for (auto& f : fingers_) used = used || f->index_ == i;
    if (!used) return i;
  }
}

void InputSystem::Apply(const Raw& e, double now) {
  switch (e.kind) {
    case Raw::Kind::Down: {
      if (Active(e.mouse, e.device, e.id)) return;  // already down: a repeat
      if (e.mouse) {
        for (auto& f : fingers_)
          if (f->set_ && !f->mouse_) return;  // the mouse waits while a touch is down
      }
      auto f = std::make_unique<Finger>();
      f->system_ = this;
      f->index_ = FreeIndex();
      f->mouse_ = e.mouse;
      f->deviceId_ = e.device;
      f->sourceId_ = e.id;
      // All three start equal, so the delta begins at zero; moves later in the same frame change
      // only screen_ and show up in this frame's delta.
      f->screen_ = f->last_ = f->start_ = e.position;
      f->downTime_ = now;
      f->down_ = f->set_ = true;
      f->startedOverGui_ = IsOverUi(e.position);
      fingers_.push_back(std::move(f));
      return;
    }
    case Raw::Kind::Move:
    case Raw::Kind::Up: {
      Finger* f = Active(e.mouse, e.device, e.id);
      if (!f) return;  // an up or a move without a down
      f->screen_ = e.position;
      // Keeps the farthest distance, not the current one: at a dpiScale of 1, a finger that strays
      // 30 pixels and returns has travelled 30, over the limit of 20, and is no tap.
      f->travel_ = std::max(f->travel_, glm::distance(e.position, f->start_));
      if (e.kind == Raw::Kind::Up) {
        f->set_ = false;
        f->up_ = true;
        // Both times are frame times, and the small margin absorbs rounding: down at 1.00 and up
        // at 1.25 still passes the time test.
        f->tap_ = now - f->downTime_ <= Finger::kTapSeconds + 1e-6 &&
                  f->travel_ <= Finger::kTapSlopPixels * Screen::dpiScale();
      }
      return;
    }
    case Raw::Kind::KeyDown:
      // Only a change of state sets the mark, so a second down for a held key is ignored. A press
      // and release within one frame leave both marks set and the key not held.
      if (!held_[Slot(e.key)]) {
        held_[Slot(e.key)] = true;
        pressed_[Slot(e.key)] = true;
      }
      return;
    case Raw::Kind::KeyUp:
      if (held_[Slot(e.key)]) {
        held_[Slot(e.key)] = false;
        released_[Slot(e.key)] = true;
      }
      return;
    case Raw::Kind::LiftAll:
      // Fingers end where they last were and go through the normal up event, with the tap ruled
      // out.
      for (auto& f : fingers_)
        if (f->set_) {
          f->set_ = false;
          f->up_ = true;
          f->tap_ = false;
        }
      for (size_t k = 0; k < held_.size(); ++k)
        if (held_[k]) {
          held_[k] = false;
          released_[k] = true;
        }
      return;
  }
}

int InputSystem::FingerCount() const {
  return static_cast<int>(std::count_if(fingers_.begin(), fingers_.end(), [](auto& f) { return f->set_; }));
}

Finger* InputSystem::FindFinger(int index) const {
  for (Finger* f : list_)
    if (f->index_ == index) return f;
  return nullptr;
}

// ---------------------------------------------------------------- keys, screen, interface

bool InputSystem::GetKey(Key key) const { return key > Key::None && key < Key::Count && held_[Slot(key)]; }
// The range check keeps values outside the enum's keys from indexing past the array.
bool InputSystem::GetKeyDown(Key key) const {
  return key > Key::None && key < Key::Count && pressed_[Slot(key)];
}
bool InputSystem::GetKeyUp(Key key) const {
  return key > Key::None && key < Key::Count && released_[Slot(key)];
}

Vec2 InputSystem::ScreenSize() {
  return Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

void InputSystem::SetOverUiQuery(std::function<bool(Vec2)> query) { overUi_ = std::move(query); }

bool InputSystem::IsOverUi(Vec2 screenPoint) const { return overUi_ && overUi_(screenPoint); }

Joystick* InputSystem::joystick() const { return joystick_.get(); }

void InputSystem::NotifyJoystickStarted(Joystick* joystick) {
  // Stored before the event is raised, so a handler that asks for joystick() gets the new one.
  joystick_ = joystick;
  onJoystickStarted.Invoke(joystick);
}

// ---------------------------------------------------------------- injected and scripted input

void InputSystem::QueueTouch(Uint32 type, int finger, Vec2 screenPoint) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.type = type;
  // A device id of their own keeps injected fingers from matching a real touch with the same
  // finger number.
  e.tfinger.touchId = kInjectedTouchDevice;
  e.tfinger.fingerId = finger;
  // Undoes in advance the scaling in HandleSdlEvent: 540 on a width of 1080 is sent as 0.5 and
  // comes back as 540.
  const Vec2 n = screenPoint / ScreenSize();
  e.tfinger.x = n.x;
  e.tfinger.y = n.y;
  e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
  HandleSdlEvent(e);
}

void InputSystem::QueueMouse(Uint32 type, Vec2 windowPoint) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.type = type;
    // SDL's mouse coordinates are integers, so 10.6 is sent as 11.
    e.motion.x = static_cast<Sint32>(std::lround(windowPoint.x));
    e.motion.y = static_cast<Sint32>(std::lround(windowPoint.y));
  } else {
    e.button.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(windowPoint.x));
    e.button.y = static_cast<Sint32>(std::lround(windowPoint.y));
  }
  HandleSdlEvent(e);
}

void InputSystem::QueueKey(Uint32 type, Key key) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = KeyToSdl(key);
  HandleSdlEvent(e);
}

void InputSystem::InjectFingerDown(int finger, Vec2 p) { QueueTouch(SDL_FINGERDOWN, finger, p); }
void InputSystem::InjectFingerMove(int finger, Vec2 p) { QueueTouch(SDL_FINGERMOTION, finger, p); }
void InputSystem::InjectFingerUp(int finger, Vec2 p) { QueueTouch(SDL_FINGERUP, finger, p); }
void InputSystem::InjectMouseDown(Vec2 p) { QueueMouse(SDL_MOUSEBUTTONDOWN, p); }
void InputSystem::InjectMouseMove(Vec2 p) { QueueMouse(SDL_MOUSEMOTION, p); }
void InputSystem::InjectMouseUp(Vec2 p) { QueueMouse(SDL_MOUSEBUTTONUP, p); }
void InputSystem::InjectKeyDown(Key key) { QueueKey(SDL_KEYDOWN, key); }
void InputSystem::InjectKeyUp(Key key) { QueueKey(SDL_KEYUP, key); }

// Event times count from this moment: played at 5.0 s, an event at 0.5 is due at 5.5 s. Fingers
// and keys that a replaced script left down are not lifted.
void InputSystem::Play(InputScript script) {
  script_ = std::move(script);
  scriptNext_ = 0;
  scriptStart_ = runtime_.time().unscaledTime;
}

void InputSystem::FeedScript(double now) {
  const auto& events = script_.Events();
  // A long frame can feed several events at once, in order. The tiny margin lets an event due
  // exactly now pass despite rounding in the sum.
  while (scriptNext_ < events.size() && scriptStart_ + events[scriptNext_].time <= now + 1e-9) {
    const InputScriptEvent& e = events[scriptNext_++];
    using K = InputScriptEvent::Kind;
    switch (e.kind) {
      case K::FingerDown:
        InjectFingerDown(e.finger, e.position);
        break;
      case K::FingerMove:
        InjectFingerMove(e.finger, e.position);
        break;
      case K::FingerUp:
        InjectFingerUp(e.finger, e.position);
        break;
      case K::KeyDown:
        InjectKeyDown(e.key);
        break;
      case K::KeyUp:
        InjectKeyUp(e.key);
        break;
    }
  }
}

}  // namespace engine
