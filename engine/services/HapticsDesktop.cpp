#include "engine/services/HapticsDesktop.h"

#include <SDL.h>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

HapticsDesktop::~HapticsDesktop() {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

Rumble HapticsDesktop::RumbleFor(HapticKind kind) {
  switch (kind) {
    case HapticKind::Success:
      return {0.25f, 0.6f, 90};
    case HapticKind::Warning:
      return {0.5f, 0.5f, 120};
    case HapticKind::Failure:
      return {0.9f, 0.6f, 200};
    case HapticKind::LightImpact:
      return {0.1f, 0.3f, 20};
    case HapticKind::MediumImpact:
      return {0.35f, 0.5f, 35};
    case HapticKind::HeavyImpact:
      return {0.8f, 0.7f, 50};
    case HapticKind::RigidImpact:
      return {0.2f, 0.9f, 15};
    case HapticKind::SoftImpact:
      return {0.5f, 0.15f, 45};
  }
  return {};
}

void HapticsDesktop::OpenControllers() {
  // Gamepads are looked up afresh each pulse: they come and go while the game runs.
  for (auto it = controllers_.begin(); it != controllers_.end();) {
    if (!SDL_GameControllerGetAttached(*it)) {
      SDL_GameControllerClose(*it);
      it = controllers_.erase(it);
    } else {
      ++it;
    }
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    bool open = false;
    for (SDL_GameController* c : controllers_)
      open = open || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id;
    if (open) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) controllers_.push_back(c);
  }
}

void HapticsDesktop::Pulse(HapticKind kind) {
  Log::Debug(fmt::format("Haptics: {}", HapticKindName(kind)));
  lastRumbled_ = 0;
  // Only in a windowed game (SDL's video is up); headless runs and tests never touch gamepads.
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || triedInit_) return;
    triedInit_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  }
  OpenControllers();
  const Rumble r = RumbleFor(kind);
  for (SDL_GameController* c : controllers_) {
    if (SDL_GameControllerRumble(c, static_cast<Uint16>(r.low * 0xFFFF), static_cast<Uint16>(r.high * 0xFFFF),
                                 static_cast<Uint32>(r.milliseconds)) == 0)
      ++lastRumbled_;
  }
}

}  // namespace engine
