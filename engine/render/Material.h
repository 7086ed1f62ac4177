#pragma once
// Material: how a surface looks — colour, main texture with its offset and
// scale, transparency. Materials are shared through std::shared_ptr: every
// renderer holding the same material changes when it changes (a road's
// texture swap, a scrolling offset, a gate's colour).
//
// A material used as the sky draws a vertical gradient: `color` at the zenith,
// `horizonColor` at the horizon and `groundColor` below it.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Texture;

class Material {
 public:
  /// A new unregistered material of a colour (MaterialLibrary names and shares them).
  static std::shared_ptr<Material> Create(std::string name, const Color& color = Color(1.0f));
  /// A copy with its own state (a renderer's private instance).
  std::shared_ptr<Material> Clone(std::string name = {}) const;

  const std::string& name() const { return name_; }
  /// Unique for the process; names private copies in fields ("@<id>").
  uint64_t id() const { return id_; }
  void SetName(std::string n) { name_ = std::move(n); }

  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  const std::shared_ptr<Texture>& mainTexture() const { return mainTexture_; }
  void SetMainTexture(std::shared_ptr<Texture> t) { mainTexture_ = std::move(t); }
  const Vec2& mainTextureOffset() const { return mainTextureOffset_; }
  void SetMainTextureOffset(const Vec2& o) { mainTextureOffset_ = o; }
  const Vec2& mainTextureScale() const { return mainTextureScale_; }
  void SetMainTextureScale(const Vec2& s) { mainTextureScale_ = s; }
  /// Transparent materials are blended and drawn after opaque ones, far to near.
  bool transparent() const { return transparent_; }
  void SetTransparent(bool t) { transparent_ = t; }
  /// Unlit materials ignore the light (effects, labels, the shadow disc).
  bool unlit() const { return unlit_; }
  void SetUnlit(bool u) { unlit_ = u; }

  const Color& horizonColor() const { return horizonColor_; }
  void SetHorizonColor(const Color& c) { horizonColor_ = c; }
  const Color& groundColor() const { return groundColor_; }
  void SetGroundColor(const Color& c) { groundColor_ = c; }

  /// True when blending is needed (the flag, or a colour alpha below 1).
  bool IsBlended() const { return transparent_ || color_.w < 0.999f; }

 private:
  Material();
  Material(const Material& other);
  Material& operator=(const Material&) = delete;
  uint64_t id_ = 0;
  std::string name_;
  Color color_{1.0f};
  std::shared_ptr<Texture> mainTexture_;
  Vec2 mainTextureOffset_{0.0f};
  Vec2 mainTextureScale_{1.0f};
  bool transparent_ = false;
  bool unlit_ = false;
  Color horizonColor_{0.8f, 0.9f, 1.0f, 1.0f};
  Color groundColor_{0.5f, 0.55f, 0.6f, 1.0f};
};

}  // namespace engine
