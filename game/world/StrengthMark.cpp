#include "game/world/StrengthMark.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/tween/Tweens.h"
#include "game/ui/HudSprites.h"
#include "game/world/EnemyController.h"

using engine::Vec3;
using engine::tween::Tweens;

SAWDASH_REGISTER_COMPONENT(StrengthMark);

namespace {
// The skull stands left of the label's plate (1.5 wide), in the label's plane.
const Vec3 kSkullPosition{-1.18f, 0.05f, 0.02f};
const Vec3 kSkullSize{0.9f, 0.9f, 1.0f};

std::shared_ptr<engine::Material> SkullMaterial() {
  if (auto m = engine::MaterialLibrary::Find(StrengthMark::kSkullName)) return m;
  auto m = engine::Material::Create(StrengthMark::kSkullName);
  m->SetMainTexture(HudSprites::SkullTexture());
  m->SetTransparent(true);
  m->SetUnlit(true);
  engine::MaterialLibrary::Register(m);
  return m;
}
}  // namespace

void StrengthMark::Show(EnemyController& enemy, bool stronger) {
  StrengthMark* mark = enemy.GetComponent<StrengthMark>();
  if (!mark) mark = enemy.gameObject()->AddComponent<StrengthMark>();
  mark->Apply(enemy, stronger);
}

void StrengthMark::Apply(EnemyController& enemy, bool stronger) {
  engine::Transform* label = enemy.levelText ? enemy.levelText->transform() : nullptr;
  if (!made_) {
    made_ = true;
    normalScale_ = transform()->localScale();
    if (label && !label->Find(kSkullName)) {
      engine::GameObject* skull = engine::Runtime::Current().CreateObject(kSkullName, label);
      skull->transform()->SetLocalPosition(kSkullPosition);
      skull->transform()->SetLocalScale(kSkullSize);
      // The picture's rows run top first; the quad's texture coordinates bottom first.
      skull->transform()->SetLocalEulerAngles(Vec3(0, 0, 180));
      skull->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshLibrary::Get("Quad"));
      skull->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(SkullMaterial());
      skull->SetActive(false);
    }
    shown_ = !stronger;  // so that the first call applies
  }
  if (stronger == shown_) return;
  shown_ = stronger;
  if (label)
    if (engine::Transform* skull = label->Find(kSkullName)) skull->gameObject()->SetActive(stronger);
  // The stance: a stronger zombie stands taller. Only while it still stands,
  // and on a tween of its own, so the zombie's own moves keep running.
  if (!enemy.alive) return;
  engine::Transform* t = transform();
  Tweens::Kill(this);
  Tweens::To([this] { return factor_; },
             [this, t](float f) {
               factor_ = f;
               t->SetLocalScale(normalScale_ * f);
             },
             stronger ? kStrongScale : 1.0f, kGrowSeconds)
      .SetTarget(this);
}

void StrengthMark::Fields(engine::FieldVisitor&) {}
