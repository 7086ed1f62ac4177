#pragma once
// InputSystem: fingers, keys and the on-screen joystick's notice, one per
// Runtime (Runtime::System).
//
// The window loop hands every SDL event to HandleSdlEvent; tests and
// headless runs inject events or play an InputScript, which become SDL
// events and take the same path. Events are queued and applied at the start
// of the next frame, in the FramePhase::Input hook (order kHookOrder), which
// then raises, in finger index order:
//   onFingerDown  for each finger that went down this frame,
//   onFingerSet   for each finger on the screen (every frame, the down frame
//                 included), with its movement of the frame,
//   onFingerUp    for each finger that came up this frame.
//
// Touch fingers come from SDL's finger events. The mouse's left button is
// finger 0 while no touch finger is down; SDL's synthetic mouse-from-touch
// and touch-from-mouse events are ignored (ConfigureSdlHints turns them
// off). Losing the window's focus or going to the background lifts every
// finger and key (no tap).
//
// Recording and replay: every device event a frame applies can be handed to
// a recorder, and a replay source can stand in for the devices, so that a
// run's input plays back exactly (engine/app/InputRecording.h).
#include <SDL_events.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/Finger.h"
#include "engine/input/InputScript.h"
#include "engine/input/Key.h"

namespace engine {

class Runtime;
class Joystick;

class InputSystem {
 public:
  static constexpr int kHookOrder = 0;

  /// One device event as the frame applies it: positions are screen pixels,
  /// after every conversion, so that applying it again gives the same finger.
  struct DeviceEvent {
    enum class Kind { Down, Move, Up, KeyDown, KeyUp, LiftAll };
    Kind kind;
    bool mouse = false;
    long long device = 0, id = 0;
    Vec2 position{0.0f};
    Key key = Key::None;
    bool operator==(const DeviceEvent&) const = default;
  };

  explicit InputSystem(Runtime& runtime);
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  /// The current runtime's input (created on first use).
  static InputSystem& Current();
  /// Sets SDL's hints so that touches and the mouse stay apart; call before SDL_Init.
  static void ConfigureSdlHints();

  /// Queues one SDL event; events this module does not read are ignored.
  void HandleSdlEvent(const SDL_Event& event);
  /// Applies the queued events and raises the finger events (the Input hook runs it).
  void BeginFrame();

  // ---- fingers
  /// This frame's fingers in index order: those on the screen and those that came up this frame.
  const std::vector<Finger*>& Fingers() const { return list_; }
  /// Fingers on the screen now.
  int FingerCount() const;
  Finger* FindFinger(int index) const;
  Event<const Finger&> onFingerDown;
  Event<const Finger&> onFingerSet;
  Event<const Finger&> onFingerUp;

  // ---- keys
  /// Held now.
  bool GetKey(Key key) const;
  /// Pressed this frame.
  bool GetKeyDown(Key key) const;
  /// Released this frame.
  bool GetKeyUp(Key key) const;

  // ---- screen and interface
  /// The screen size in pixels (Screen::width/height).
  static Vec2 ScreenSize();
  /// Installed by the interface toolkit: whether a screen point is over an
  /// element that takes the pointer. Until one is installed, nothing is.
  void SetOverUiQuery(std::function<bool(Vec2 screenPoint)> query);
  bool IsOverUi(Vec2 screenPoint) const;

  // ---- the on-screen joystick
  /// Raised when a Joystick starts, so the game can register it.
  Event<Joystick*> onJoystickStarted;
  /// The joystick that started last and is still alive, or nullptr.
  Joystick* joystick() const;
  void NotifyJoystickStarted(Joystick* joystick);

  // ---- tests and headless runs: each call queues the SDL event a device would send
  void InjectFingerDown(int finger, Vec2 screenPoint);
  void InjectFingerMove(int finger, Vec2 screenPoint);
  void InjectFingerUp(int finger, Vec2 screenPoint);
  /// Mouse positions are window coordinates (pixels / Screen::dpiScale()).
  void InjectMouseDown(Vec2 windowPoint);
  void InjectMouseMove(Vec2 windowPoint);
  void InjectMouseUp(Vec2 windowPoint);
  void InjectKeyDown(Key key);
  void InjectKeyUp(Key key);
  /// Plays a script from now (replacing one still playing); its events are
  /// queued in the first frame at or after their time (real time).
  void Play(InputScript script);
  bool IsPlaying() const { return scriptNext_ < script_.Events().size(); }
  /// The SDL touch device id that scripted and injected fingers use.
  static constexpr long long kInjectedTouchDevice = 0x5a5d;

  // ---- recording and replay
  /// Called with every device event a frame applies, in order (nullptr: none).
  void SetRecorder(std::function<void(const DeviceEvent&)> recorder) { recorder_ = std::move(recorder); }
  /// While set, events from the devices, injections and scripts are dropped:
  /// each frame applies what `source` appends for it instead.
  void SetReplaySource(std::function<void(std::vector<DeviceEvent>&)> source) { replay_ = std::move(source); }
  bool Replaying() const { return static_cast<bool>(replay_); }

 private:
  using Raw = DeviceEvent;
  void Apply(const Raw& e, double now);
  Finger* Active(bool mouse, long long device, long long id) const;
  int FreeIndex() const;
  void FeedScript(double now);
  void QueueTouch(Uint32 type, int finger, Vec2 screenPoint);
  void QueueMouse(Uint32 type, Vec2 windowPoint);
  void QueueKey(Uint32 type, Key key);

  Runtime& runtime_;
  int hook_ = 0;
  std::vector<Raw> pending_;
  std::vector<std::unique_ptr<Finger>> fingers_;
  std::vector<Finger*> list_;
  std::array<bool, static_cast<size_t>(Key::Count)> held_{}, pressed_{}, released_{};
  std::function<bool(Vec2)> overUi_;
  Ref<Joystick> joystick_;
  InputScript script_;
  size_t scriptNext_ = 0;
  double scriptStart_ = 0;
  std::function<void(const DeviceEvent&)> recorder_;
  std::function<void(std::vector<DeviceEvent>&)> replay_;
};

}  // namespace engine
