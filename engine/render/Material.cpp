/*
 * Makes materials, new or copied, and hands each to the library for tracking before the caller
 * receives it.
 */
#include "engine/render/Material.h"

#include <atomic>

#include "engine/render/MaterialLibrary.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {
std::atomic<uint64_t> g_nextId{1};
}  // namespace

Material::Material() : id_(g_nextId++) {}

// Members are copied by hand so that the copy takes a fresh id, since a shared id would confuse
// handles; a member left out here silently gets its default.
Material::Material(const Material& o)
    : id_(g_nextId++),
      name_(o.name_),
      color_(o.color_),
      mainTexture_(o.mainTexture_),
      mainTextureOffset_(o.mainTextureOffset_),
      mainTextureScale_(o.mainTextureScale_),
      transparent_(o.transparent_),
      unlit_(o.unlit_),
      horizonColor_(o.horizonColor_),
      groundColor_(o.groundColor_) {}

std::shared_ptr<Material> Material::Create(std::string name, const Color& color) {
  std::shared_ptr<Material> m(new Material());
  m->name_ = std::move(name);
  m->color_ = color;
  MaterialLibrary::Track(m);
  return m;
}

std::shared_ptr<Material> Material::Clone(std::string name) const {
  std::shared_ptr<Material> m(new Material(*this));
  // An unnamed clone of "Road" becomes "Road (Instance)".
  m->name_ = name.empty() ? name_ + " (Instance)" : std::move(name);
  MaterialLibrary::Track(m);
  return m;
}

}  // namespace engine
