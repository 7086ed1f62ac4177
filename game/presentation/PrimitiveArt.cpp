/*
 * Builds tinted primitive objects for looks made in code: Part creates the object, places it in
 * its parent's space and colours it through Hex.
 */
#include "game/presentation/PrimitiveArt.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"

engine::Color PrimitiveArt::Hex(const char* color) {
  const size_t n = color ? std::strlen(color) : 0;
  // A null string has length 0 here, so it returns white before color[0] is read.
  if ((n != 7 && n != 9) || color[0] != '#') return engine::Color(1.0f);
  auto channel = [color](int i) {
    // Channel i starts at character 1 + 2i: in "#ff8000" green reads "80", 128 / 255 or about 0.5.
    // A pair that isn't hex gives 0.
    const char pair[3] = {color[1 + 2 * i], color[2 + 2 * i], 0};
    return static_cast<float>(std::strtol(pair, nullptr, 16)) / 255.0f;
  };
  return {channel(0), channel(1), channel(2), n == 9 ? channel(3) : 1.0f};
}

engine::GameObject* PrimitiveArt::Part(engine::Transform* parent, const std::string& name, const char* mesh,
                                       const engine::Vec3& position, const engine::Vec3& scale,
                                       const char* color, const engine::Vec3& euler) {
  engine::GameObject* go = engine::Runtime::Current().CreateObject(name, parent);
  engine::Transform* t = go->transform();
  t->SetLocalPosition(position);
  t->SetLocalRotation(engine::math::Euler(euler));
  t->SetLocalScale(scale);
  go->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshLibrary::Get(mesh));
  auto* r = go->AddComponent<engine::MeshRenderer>();
  r->SetSharedMaterial(engine::MaterialLibrary::Get("Solid"));
  // The tint goes on the renderer because the material is shared between parts.
  r->color = Hex(color);
  return go;
}
