/*
 * Paints round boss portraits pixel by pixel in memory and registers them as sprites. Register
 * hands each Look to Draw, which fills a Painter from back to front: frame, background, flames,
 * head, then the boss's own feature. Later fills cover earlier ones, so the order matters. A shape
 * is a function giving the signed distance from a point to its edge, which Fill turns into
 * coverage and blends into an RGBA buffer. Coordinates are pixels on the square canvas, with small
 * y at the top of the head.
 */
#include "game/player/BossPortraits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

namespace {

using engine::Color;
using engine::Vec2;

constexpr int kSize = 128;
constexpr Vec2 kCentre{64.0f, 64.0f};
constexpr float kFrameRadius = 63.0f;
constexpr float kBackgroundRadius = 58.0f;

// Register picks these by index, so their order must match its table of looks.
constexpr std::array<std::string_view, 3> kNames{"BossOgre", "BossFrost", "BossInferno"};

enum class Feature { Ogre, Frost, Inferno };

struct Look {
  std::string_view name;
  Feature feature;
  Color frame, background, skin, shirt, eyes;
};

// Signed distances in pixels, negative inside.
float Disc(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
// An approximation: the edge itself is exact, but distances shrink along the longer axis. With
// radii 54 and 32, a point one pixel past the long end measures about 0.59, so the edge there is a
// little softer.
float Ellipse(Vec2 p, Vec2 c, float rx, float ry) {
  return (glm::length((p - c) / Vec2(rx, ry)) - 1.0f) * std::min(rx, ry);
}
// Takes half the width and height. The first term measures points outside, the second is the depth
// inside: the centre of a box with half size (11, 10) gives -10.
float Box(Vec2 p, Vec2 c, Vec2 half) {
  const Vec2 d = glm::abs(p - c) - half;
  return glm::length(glm::max(d, Vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f);
}
// Each q is the offset from the nearest point on one edge. The corners must differ from one
// another, because every edge's squared length is a divisor.
float Triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  const Vec2 e0 = b - a, e1 = c - b, e2 = a - c;
  const Vec2 v0 = p - a, v1 = p - b, v2 = p - c;
  const Vec2 q0 = v0 - e0 * engine::math::Clamp01(glm::dot(v0, e0) / glm::dot(e0, e0));
  const Vec2 q1 = v1 - e1 * engine::math::Clamp01(glm::dot(v1, e1) / glm::dot(e1, e1));
  const Vec2 q2 = v2 - e2 * engine::math::Clamp01(glm::dot(v2, e2) / glm::dot(e2, e2));
  // Follows the winding of the corners, so they may be given in either order.
  const float s = e0.x * e2.y - e0.y * e2.x < 0.0f ? -1.0f : 1.0f;
  // The minimum is taken per component: x keeps the smallest squared distance, y turns negative as
  // soon as the point lies outside one edge.
  const Vec2 d = glm::min(glm::min(Vec2(glm::dot(q0, q0), s * (v0.x * e0.y - v0.y * e0.x)),
                                   Vec2(glm::dot(q1, q1), s * (v1.x * e1.y - v1.y * e1.x))),
                          Vec2(glm::dot(q2, q2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -std::sqrt(d.x) * (d.y < 0.0f ? -1.0f : 1.0f);
}

// A picture painted shape by shape, each edge softened over one pixel, all of
// it inside the round frame.
class Painter {
 public:
  // Starts fully transparent, so the corners outside the round frame stay that way.
  Painter() : px_(static_cast<size_t>(kSize * kSize * 4), 0) {}

  template <class Shape>
  void Fill(const Color& c, Shape distance) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Samples at the pixel's centre, which also makes the mirroring in FillMirrored exact: 0.5
        // maps to 127.5.
        const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        const float inFrame = engine::math::Clamp01(0.5f - Disc(p, kCentre, kFrameRadius));
        // Coverage is 1 from half a pixel inside, 0.5 on the edge and 0 from half a pixel outside.
        // The frame factor trims shapes that run past the circle, such as the shoulders.
        const float a = engine::math::Clamp01(0.5f - distance(p)) * inFrame * c.w;
        if (a > 0.0f) Blend(x, y, c, a);
      }
  }
  /// The same shape on both sides of the vertical middle line.
  template <class Shape>
  void FillMirrored(const Color& c, Shape distance) {
    // Taking the smaller distance joins both halves into one shape, so where they meet the colour
    // is not blended twice. A disc at (52, 61) reappears at (76, 61).
    Fill(c, [&](Vec2 p) { return std::min(distance(p), distance(Vec2(kSize - p.x, p.y))); });
  }
  const uint8_t* data() const { return px_.data(); }

 private:
  void Blend(int x, int y, const Color& c, float a) {
    uint8_t* p = &px_[static_cast<size_t>((y * kSize + x) * 4)];
    // Read before the loop and written back after it, since each channel needs the old alpha.
    const float under = p[3] / 255.0f;
    const float out = a + under * (1.0f - a);
    for (int i = 0; i < 3; ++i) {
      // Colours are stored without alpha multiplied in, hence the division by the new alpha. Over
      // an opaque pixel, a = 0.25 gives a quarter new colour and three quarters old.
      const float mixed = (c[i] * a + p[i] / 255.0f * under * (1.0f - a)) / std::max(out, 1e-6f);
      p[i] = static_cast<uint8_t>(std::lround(engine::math::Clamp01(mixed) * 255.0f));
    }
    p[3] = static_cast<uint8_t>(std::lround(out * 255.0f));
  }
  std::vector<uint8_t> px_;
};

const Color kDark{0.12f, 0.08f, 0.08f, 1.0f};
const Color kBone{0.95f, 0.92f, 0.82f, 1.0f};

void DrawBehindHead(Painter& p, const Look& look) {
  if (look.feature != Feature::Inferno) return;
  const Color flame{1.0f, 0.55f, 0.1f, 1.0f}, core{1.0f, 0.85f, 0.25f, 1.0f};
  for (float x : {30.0f, 47.0f, 64.0f, 81.0f, 98.0f}) {
    // Flames get shorter away from the middle: the tip is at y 8 for x 64 and at about 23 for x 30
    // or 98.
    const float top = 8.0f + std::fabs(x - 64.0f) * 0.45f;
    p.Fill(flame, [=](Vec2 q) { return Triangle(q, {x - 13, 60}, {x, top}, {x + 13, 60}); });
    p.Fill(core, [=](Vec2 q) { return Triangle(q, {x - 7, 60}, {x, top + 14}, {x + 7, 60}); });
  }
}

void DrawHead(Painter& p, const Look& look) {
  p.Fill(look.shirt, [](Vec2 q) { return Ellipse(q, {64, 126}, 54, 32); });
  p.Fill(look.skin, [](Vec2 q) { return Box(q, {64, 98}, {11, 10}); });
  if (look.feature == Feature::Ogre)  // pointed ears
    p.FillMirrored(look.skin, [](Vec2 q) { return Triangle(q, {36, 56}, {18, 44}, {38, 72}); });
  // Half the width of the face; 34 equals its half height and makes it a circle, 30 makes it
  // narrower.
  const float jaw = look.feature == Feature::Ogre ? 34.0f : 30.0f;
  p.Fill(look.skin, [=](Vec2 q) { return Ellipse(q, {64, 64}, jaw, 34); });
  // Angry eyes under heavy brows.
  p.FillMirrored(look.eyes, [](Vec2 q) { return Disc(q, {52, 61}, 6); });
  // Set one pixel inward and one down from the eye's centre, so the mirrored pair squints towards
  // the nose.
  p.FillMirrored(kDark, [](Vec2 q) { return Disc(q, {53, 62}, 2.5f); });
  p.FillMirrored(kDark, [](Vec2 q) { return Triangle(q, {40, 48}, {61, 56}, {40, 54}); });
  p.Fill(kDark, [](Vec2 q) { return Ellipse(q, {64, 84}, 13, 5); });
}

void DrawFeature(Painter& p, const Look& look) {
  switch (look.feature) {
    case Feature::Ogre:
      p.FillMirrored(kBone, [](Vec2 q) { return Triangle(q, {38, 40}, {24, 10}, {50, 33}); });
      p.FillMirrored(kBone, [](Vec2 q) { return Triangle(q, {53, 86}, {55, 72}, {59, 86}); });
      break;
    case Feature::Frost: {
      const Color ice{0.72f, 0.93f, 1.0f, 1.0f}, beard{0.96f, 0.98f, 1.0f, 1.0f};
      p.Fill(beard, [](Vec2 q) {
        return std::min(Ellipse(q, {64, 96}, 26, 14), Triangle(q, {44, 96}, {64, 122}, {84, 96}));
      });
      // The beard has just covered part of the mouth painted with the head, so a smaller one is
      // painted over it.
      p.Fill(kDark, [](Vec2 q) { return Ellipse(q, {64, 86}, 10, 4); });
      p.Fill(ice, [](Vec2 q) { return Box(q, {64, 36}, {26, 5}); });
      for (float x : {42.0f, 53.0f, 64.0f, 75.0f, 86.0f}) {
        // The exact comparison is sound because x comes straight from the literals above.
        const float top = x == 64.0f ? 6.0f : 16.0f;
        p.Fill(ice, [=](Vec2 q) { return Triangle(q, {x - 6, 34}, {x, top}, {x + 6, 34}); });
      }
      break;
    }
    case Feature::Inferno: {
      const Color horn{0.1f, 0.07f, 0.07f, 1.0f};
      p.FillMirrored(horn, [](Vec2 q) {
        return std::min(Triangle(q, {40, 42}, {30, 22}, {52, 34}), Triangle(q, {30, 24}, {36, 4}, {40, 28}));
      });
      break;
    }
  }
}

std::shared_ptr<engine::Texture> Draw(const Look& look) {
  Painter p;
  p.Fill(look.frame, [](Vec2 q) { return Disc(q, kCentre, kFrameRadius); });
  p.Fill(look.background, [](Vec2 q) { return Disc(q, kCentre, kBackgroundRadius); });
  DrawBehindHead(p, look);
  DrawHead(p, look);
  DrawFeature(p, look);
  return engine::Texture::Create(kSize, kSize, p.data(), std::string(look.name));
}

}  // namespace

std::span<const std::string_view> BossPortraits::Names() { return kNames; }

void BossPortraits::Register() {
  // Lasts for the whole process, so each BossFight that wakes may call this without painting
  // again.
  static bool done = false;
  if (done) return;
  done = true;
  const Look looks[] = {
      {kNames[0],
       Feature::Ogre,
       {0.35f, 0.2f, 0.1f, 1},
       {0.98f, 0.78f, 0.35f, 1},
       {0.45f, 0.7f, 0.3f, 1},
       {0.55f, 0.35f, 0.2f, 1},
       {1.0f, 0.9f, 0.2f, 1}},
      {kNames[1],
       Feature::Frost,
       {0.15f, 0.3f, 0.55f, 1},
       {0.55f, 0.75f, 0.95f, 1},
       {0.7f, 0.82f, 0.95f, 1},
       {0.2f, 0.35f, 0.7f, 1},
       {0.3f, 0.9f, 1.0f, 1}},
      {kNames[2],
       Feature::Inferno,
       {0.3f, 0.05f, 0.05f, 1},
       {0.35f, 0.1f, 0.15f, 1},
       {0.85f, 0.25f, 0.15f, 1},
       {0.2f, 0.15f, 0.15f, 1},
       {1.0f, 0.85f, 0.1f, 1}},
  };
  for (const Look& look : looks) engine::ui::Sprite::Create(std::string(look.name), Draw(look));
}
