#include "engine/render/Material.h"

#include "engine/render/Texture.h"

namespace engine {

std::shared_ptr<Material> Material::Create(std::string name, const Color& color) {
  std::shared_ptr<Material> m(new Material());
  m->name_ = std::move(name);
  m->color_ = color;
  return m;
}

std::shared_ptr<Material> Material::Clone(std::string name) const {
  std::shared_ptr<Material> m(new Material(*this));
  if (!name.empty()) m->name_ = std::move(name);
  return m;
}

}  // namespace engine
