#pragma once
// Key: the keyboard keys the game and its tools read (development shortcuts
// and the desktop build's keys).
#include <string_view>

namespace engine {

enum class Key {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Space,
  Return,
  Escape,
  Tab,
  Backspace,
  Left,
  Right,
  Up,
  Down,
  Count
};

/// The key of an SDL key code (SDL_Keycode), or Key::None.
Key KeyFromSdl(int sdlKeycode);
/// The SDL key code of a key (0 for None).
int KeyToSdl(Key key);
/// "N", "7", "Space", "Escape", "Left"...; any case. Key::None when unknown.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

}  // namespace engine
