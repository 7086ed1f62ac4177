/*
 * Swaps the materials of a sliceable object for a see-through one when it enters the trigger;
 * nothing here swaps them back.
 */
#include "game/presentation/CloseCamTransparency.h"

#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/world/Sliceable.h"

SAWDASH_REGISTER_COMPONENT(CloseCamTransparency);

void CloseCamTransparency::OnTriggerEnter(engine::Collider* other) {
  if (!other || !slicedTransparent) return;
  engine::GameObject* go = other->gameObject();
  Sliceable* sliceable = go->GetComponent<Sliceable>();
  if (!sliceable || sliceable->gameCompleteSliceable) return;
  for (engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>()) {
    if (r->gameObject()->GetComponent<engine::ParticleSystem>()) continue;
    // Works on a copy of the slot list, so only this renderer changes and not others that share
    // the same materials. Empty slots stay empty.
    std::vector<std::shared_ptr<engine::Material>> slots = r->sharedMaterials();
    for (auto& m : slots)
      if (m) m = slicedTransparent.get();
    r->SetSharedMaterials(std::move(slots));
  }
}

void CloseCamTransparency::Fields(engine::FieldVisitor& v) { v("slicedTransparent", slicedTransparent); }
