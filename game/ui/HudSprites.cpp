/*
 * Paints the hand, gear and skull icons in code and registers them as named sprites. Each picture
 * is a function from a pixel position to a colour: shapes are signed distances, combined with min
 * and max, turned into opacity by Cover and layered by Over. Draw runs that function over a square
 * and makes the texture. Awake calls Register, which skips names that already exist, so it can run
 * repeatedly.
 */
#include "game/ui/HudSprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureLibrary.h"
#include "engine/ui/Sprite.h"

SAWDASH_REGISTER_COMPONENT(HudSprites);

namespace {

using engine::Vec2;

// Signed distances in pixels: negative inside.
float Capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
  const Vec2 pa = p - a, ba = b - a;
  // Position along the segment of the point nearest to p, held between its two ends. The ends must
  // differ, or this divides by zero.
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}
float RoundBox(Vec2 p, Vec2 centre, Vec2 half, float r) {
  // `half` is the full half-size including the rounded corners, so r should not exceed either
  // half.
  const Vec2 q = glm::abs(p - centre) - half + Vec2(r);
  return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
// Coverage of the inside of a distance, antialiased over one pixel.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

struct Rgba {
  float r, g, b, a;
};
Rgba Over(Rgba top, Rgba under) {
  const float a = top.a + under.a * (1 - top.a);
  // Two fully transparent layers have no colour to average, and the division below would be by
  // zero.
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

template <class Paint>
std::shared_ptr<engine::Texture> Draw(int size, const char* name, Paint paint) {
  // Four bytes per pixel, row by row, with y = 0 as the first row.
  std::vector<uint8_t> px(static_cast<size_t>(size * size * 4));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples at the pixel's centre, which matches the half-pixel offset in Cover: an edge
      // running through the centre gives an opacity of 0.5.
      const Rgba c = paint(Vec2(x + 0.5f, y + 0.5f));
      uint8_t* p = &px[static_cast<size_t>((y * size + x) * 4)];
      p[0] = static_cast<uint8_t>(255 * std::clamp(c.r, 0.0f, 1.0f));
      p[1] = static_cast<uint8_t>(255 * std::clamp(c.g, 0.0f, 1.0f));
      p[2] = static_cast<uint8_t>(255 * std::clamp(c.b, 0.0f, 1.0f));
      p[3] = static_cast<uint8_t>(255 * std::clamp(c.a, 0.0f, 1.0f));
    }
  return engine::Texture::Create(size, size, px.data(), name);
}

constexpr Rgba kRim{0.13f, 0.13f, 0.2f, 1.0f};
constexpr float kRimWidth = 5.0f;

// A glove pointing up: the index finger raised, the other fingers folded on
// the palm, the thumb to the left, a cuff at the wrist. Pixel y grows down.
std::shared_ptr<engine::Texture> DrawHand() {
  return Draw(128, "Hand", [](Vec2 p) {
    const float finger = Capsule(p, {62, 16}, {62, 62}, 11);
    const float palm = RoundBox(p, {68, 84}, {27, 24}, 14);
    // The circles for the folded fingers; they are used again below to draw the creases.
    const float knuckles = std::min({Circle(p, {81, 60}, 10), Circle(p, {93, 66}, 9.5f)});
    const float thumb = Capsule(p, {44, 86}, {30, 66}, 10);
    const float cuff = RoundBox(p, {70, 114}, {25, 8}, 4);
    const float glove = std::min({finger, palm, knuckles, thumb});
    const float all = std::min(glove, cuff);
    Rgba c{0, 0, 0, 0};
    // Subtracting the rim width grows the silhouette by 5 pixels. It is painted first, so the
    // glove and cuff cover all but that outer band.
    c = Over({kRim.r, kRim.g, kRim.b, Cover(all - kRimWidth)}, c);
    // A little shade on the right side gives the glove some volume.
    const float shade = 0.88f + 0.12f * std::clamp((96 - p.x) / 60.0f, 0.0f, 1.0f);
    // Full white up to x = 36, falling evenly to 0.88 at x = 96 and beyond.
    c = Over({shade, shade, shade, Cover(glove)}, c);
    // The folded fingers' creases.
    const float crease = std::min(std::fabs(Circle(p, {81, 60}, 10)), std::fabs(Circle(p, {93, 66}, 9.5f)));
    // The absolute distance turns each circle into its outline, drawn about 3 pixels wide. Creases
    // appear only outside the palm's box and are clipped to the glove.
    if (palm > 0) c = Over({kRim.r, kRim.g, kRim.b, 0.7f * Cover(crease - 1.5f) * Cover(glove)}, c);
    c = Over({1.0f, 0.56f, 0.1f, Cover(cuff)}, c);
    return c;
  });
}

// A gear: eight teeth around a ring with a hole.
std::shared_ptr<engine::Texture> DrawGear() {
  return Draw(128, "Gear", [](Vec2 p) {
    const Vec2 d = p - Vec2(64, 64);
    const float r = glm::length(d);
    const float a = std::atan2(d.y, d.x);
    const float tooth = 0.5f + 0.5f * std::cos(8.0f * a);  // 1 at a tooth's middle
    // The wave is cut into flat steps: the radius is 44 where tooth is 0.35 or less, and 58 from
    // about 0.68 up, with a short slope between.
    const float outer = 44.0f + 14.0f * std::clamp((tooth - 0.35f) * 3.0f, 0.0f, 1.0f);
    // The larger of the two distances keeps what lies inside the toothed edge and also outside the
    // 18-pixel hole.
    const float body = std::max(r - outer, 18.0f - r);
    return Rgba{1, 1, 1, Cover(body)};
  });
}

// A skull: the cranium, the jaw, dark eyes and nose, with a dark rim.
std::shared_ptr<engine::Texture> DrawSkull() {
  return Draw(128, "Skull", [](Vec2 p) {
    const float cranium = Circle(p, {64, 56}, 40);
    const float jaw = RoundBox(p, {64, 96}, {24, 18}, 8);
    const float bone = std::min(cranium, jaw);
    const float eyes = std::min(Circle(p, {47, 60}, 11), Circle(p, {81, 60}, 11));
    const float nose = RoundBox(p, {64, 80}, {4, 7}, 3);
    const float teeth = std::min({RoundBox(p, {53, 104}, {1.5f, 8}, 1), RoundBox(p, {64, 104}, {1.5f, 8}, 1),
                                  RoundBox(p, {75, 104}, {1.5f, 8}, 1)});
    Rgba c{0, 0, 0, 0};
    c = Over({kRim.r, kRim.g, kRim.b, Cover(bone - kRimWidth)}, c);
    c = Over({0.97f, 0.95f, 0.9f, Cover(bone)}, c);
    // Painted after the bone so the features show on top of it, in the same dark colour as the
    // rim. The minimum merges eyes, nose and tooth gaps into one shape.
    c = Over({kRim.r, kRim.g, kRim.b, Cover(std::min({eyes, nose, teeth}))}, c);
    return c;
  });
}

}  // namespace

void HudSprites::Register() {
  if (!engine::ui::Sprite::Find("Hand")) engine::ui::Sprite::Create("Hand", DrawHand());
  if (!engine::ui::Sprite::Find("Gear")) engine::ui::Sprite::Create("Gear", DrawGear());
  // Goes through SkullTexture so that the sprite and other users of the library share one texture.
  if (!engine::ui::Sprite::Find("Skull")) engine::ui::Sprite::Create("Skull", SkullTexture());
}

std::shared_ptr<engine::Texture> HudSprites::SkullTexture() {
  // An existing texture of this name is reused, so the skull is painted only when the library has
  // none.
  if (auto t = engine::TextureLibrary::Find("Skull")) return t;
  auto t = DrawSkull();
  engine::TextureLibrary::Register(t);
  return t;
}

void HudSprites::Awake() { Register(); }
