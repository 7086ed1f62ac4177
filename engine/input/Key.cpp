/*
 * Converts keys between the Key enum, SDL key codes and names. Letters and digits are converted by
 * their distance from the first of their run; the other keys are looked up in kSpecial, which
 * serves both directions and the names. A new key outside those runs therefore needs an enum entry
 * before Count and a row in that table.
 */
#include "engine/input/Key.h"

#include <SDL_keycode.h>

#include <array>
#include <cctype>

namespace engine {

namespace {
struct Named {
  Key key;
  const char* name;
  int sdl;
};

constexpr std::array<Named, 9> kSpecial{{
    {Key::Space, "Space", SDLK_SPACE},
    {Key::Return, "Return", SDLK_RETURN},
    {Key::Escape, "Escape", SDLK_ESCAPE},
    {Key::Tab, "Tab", SDLK_TAB},
    {Key::Backspace, "Backspace", SDLK_BACKSPACE},
    {Key::Left, "Left", SDLK_LEFT},
    {Key::Right, "Right", SDLK_RIGHT},
    {Key::Up, "Up", SDLK_UP},
    {Key::Down, "Down", SDLK_DOWN},
}};

constexpr const char* kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr const char* kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// The casts to unsigned char matter: tolower is undefined for negative values other than EOF,
// which a plain char may hold.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

Key KeyFromSdl(int code) {
  // Needs A to Z to be consecutive in the enum as they are in SDL: SDLK_c lies 2 after SDLK_a, and
  // Key::A plus 2 is Key::C.
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
  for (const Named& n : kSpecial)
    if (n.sdl == code) return n.key;
  return Key::None;
}

int KeyToSdl(Key key) {
  const int k = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return SDLK_a + (k - static_cast<int>(Key::A));
  if (key >= Key::Num0 && key <= Key::Num9) return SDLK_0 + (k - static_cast<int>(Key::Num0));
  for (const Named& n : kSpecial)
    if (n.key == key) return n.sdl;
  return 0;
}

Key KeyFromName(std::string_view name) {
  // Walks the enum by value, so it must stay without gaps. An empty or unknown name matches
  // nothing and falls through.
  for (Key k = Key::A; k < Key::Count; k = static_cast<Key>(static_cast<int>(k) + 1))
    if (SameIgnoringCase(name, KeyName(k))) return k;
  return Key::None;
}

// The view points at string literals, so callers may keep it.
std::string_view KeyName(Key key) {
  const int k = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return kLetters[k - static_cast<int>(Key::A)];
  if (key >= Key::Num0 && key <= Key::Num9) return kDigits[k - static_cast<int>(Key::Num0)];
  for (const Named& n : kSpecial)
    if (n.key == key) return n.name;
  return "None";
}

}  // namespace engine
