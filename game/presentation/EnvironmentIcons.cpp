/*
 * Paints small round pictures pixel by pixel and hands them to the interface as named sprites.
 * Register runs its style table through Draw once per process, giving the texture and the sprite
 * the same name. That table takes its names from the list Names returns, so both stay in step.
 */
#include "game/presentation/EnvironmentIcons.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

namespace {

constexpr int kSize = 64;

struct IconStyle {
  std::string_view name;
  engine::Color sky;     // the disc
  engine::Color ground;  // the band across its lower part
  engine::Color mark;    // a small sun or building in the sky part
};

// Register picks these by position, so a reordering gives a name another icon's colours.
constexpr std::array<std::string_view, 6> kNames{"EnvCity", "EnvDesert", "EnvSnow",
                                                 "EnvTest", "EnvForest", "EnvVolcano"};

std::shared_ptr<engine::Texture> Draw(const IconStyle& style) {
  // Starts all zero, so the pixels skipped outside the disc stay transparent.
  std::vector<uint8_t> px(kSize * kSize * 4, 0);
  const float c = (kSize - 1) * 0.5f;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = x - c, dy = y - c;
      const float r = std::sqrt(dx * dx + dy * dy);
      // The disc edge fades over one pixel: r = 31 gives 1, 31.5 gives 0.5 and 32 gives 0.
      const float coverage = engine::math::Clamp01(c - r + 0.5f);  // soft disc edge
      if (coverage <= 0) continue;
      // The limit is 39.68, so rows 40 to 63 take the ground colour.
      engine::Color col = y > kSize * 0.62f ? style.ground : style.sky;
      const float mx = x - kSize * 0.68f, my = y - kSize * 0.32f;
      // Radius 8 around (43.52, 20.48); it ends near row 28, clear of the ground band.
      if (mx * mx + my * my < 64.0f) col = style.mark;
      uint8_t* p = &px[static_cast<size_t>((y * kSize + x) * 4)];
      for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(col[i] * 255.0f);
      p[3] = static_cast<uint8_t>(coverage * 255.0f);
    }
  return engine::Texture::Create(kSize, kSize, px.data(), std::string(style.name));
}

}  // namespace

std::span<const std::string_view> EnvironmentIcons::Names() { return kNames; }

void EnvironmentIcons::Register() {
  static bool done = false;
  if (done) return;
  done = true;
  const IconStyle styles[] = {
      {kNames[0], {0.35f, 0.62f, 0.95f, 1}, {0.35f, 0.35f, 0.40f, 1}, {0.95f, 0.95f, 0.85f, 1}},
      {kNames[1], {0.98f, 0.72f, 0.35f, 1}, {0.86f, 0.62f, 0.30f, 1}, {1.00f, 0.95f, 0.45f, 1}},
      {kNames[2], {0.70f, 0.85f, 1.00f, 1}, {0.96f, 0.98f, 1.00f, 1}, {1.00f, 1.00f, 1.00f, 1}},
      {kNames[3], {0.55f, 0.55f, 0.60f, 1}, {0.30f, 0.30f, 0.35f, 1}, {0.90f, 0.30f, 0.30f, 1}},
      {kNames[4], {0.45f, 0.70f, 0.80f, 1}, {0.35f, 0.48f, 0.22f, 1}, {0.90f, 0.55f, 0.20f, 1}},
      {kNames[5], {0.30f, 0.16f, 0.26f, 1}, {0.26f, 0.21f, 0.21f, 1}, {1.00f, 0.42f, 0.12f, 1}},
  };
  for (const IconStyle& s : styles) engine::ui::Sprite::Create(std::string(s.name), Draw(s));
}
