/*
 * Puts the two parts of a cut in order by comparing the world height of their bounds centres.
 */
#include "engine/slicer/ObjectSlicer.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

SAWDASH_REGISTER_COMPONENT(ObjectSlicer);

namespace {
float BoundsCentreHeight(GameObject* part) {
  const auto* r = part->GetComponent<MeshRenderer>();
  // A part without a MeshRenderer is judged by its transform's height instead.
  return r ? r->worldBounds().center().y : part->transform()->position().y;
}
}  // namespace

void ObjectSlicer::OrderParts(GameObject* negative, GameObject* positive, SliceResult& result) {
  // With centres at y 1.5 (negative) and 0.5 (positive), the negative part comes first.
  const bool negativeIsUpper = BoundsCentreHeight(negative) > BoundsCentreHeight(positive);
  result.parts = {negativeIsUpper ? negative : positive, negativeIsUpper ? positive : negative};
}

}  // namespace engine
