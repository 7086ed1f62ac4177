/*
 * Keeps the pixel size and DPI scale in file-level variables; Set replaces all three, turning zero
 * or negative values into 1.
 */
#include "engine/core/Screen.h"

namespace engine {
namespace {
int g_width = 720;
int g_height = 1280;
float g_dpi = 1.0f;
}  // namespace
int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpiScale() { return g_dpi; }
void Screen::Set(int w, int h, float dpi) {
  g_width = w > 0 ? w : 1;
  g_height = h > 0 ? h : 1;
  g_dpi = dpi > 0 ? dpi : 1.0f;
}
}  // namespace engine
