#pragma once
// Designer fields that hold a shared material or texture. In content they are
// written by name:
//
//   "slicedTransparent": {"material": "SlicedTransparent"}
//   "lightRoadTexture": {"texture": "Road"}
//
// and copies made by Instantiate share the same material object.
#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/TextureLibrary.h"

namespace engine {

struct MaterialField {
  std::shared_ptr<Material> value;

  MaterialField() = default;
  MaterialField(std::shared_ptr<Material> m) : value(std::move(m)) {}
  Material* operator->() const { return value.get(); }
  explicit operator bool() const { return value != nullptr; }
  const std::shared_ptr<Material>& get() const { return value; }

  void Fields(FieldVisitor& v) {
    std::string name = MaterialLibrary::NameOf(value);
    v("material", name);
    if (name != MaterialLibrary::NameOf(value))
      value = name.empty() ? nullptr : MaterialLibrary::Resolve(name);
  }
};

struct TextureField {
  std::shared_ptr<Texture> value;

  TextureField() = default;
  TextureField(std::shared_ptr<Texture> t) : value(std::move(t)) {}
  explicit operator bool() const { return value != nullptr; }
  const std::shared_ptr<Texture>& get() const { return value; }

  void Fields(FieldVisitor& v) {
    std::string name = TextureLibrary::NameOf(value);
    v("texture", name);
    if (name != TextureLibrary::NameOf(value)) value = name.empty() ? nullptr : TextureLibrary::Get(name);
  }
};

}  // namespace engine
