/*
 * Copies chosen settings from a component on one object to the same component on another, with
 * Call mapping an operation name to the matching copy. Both copies look their components up
 * through Pair and change nothing unless source and target each have one.
 */
#include "game/world/EnemyComponentCopy.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "game/world/EnemyController.h"
#include "game/world/Sliceable.h"

SAWDASH_REGISTER_COMPONENT(EnemyComponentCopy);

namespace {

// Both pointers are overwritten even on failure, and one may then be null, so use them only when
// this returns true.
template <class T>
bool Pair(const engine::Ref<engine::GameObject>& from, const engine::Ref<engine::GameObject>& to, T*& a,
          T*& b) {
  a = from ? from->GetComponent<T>() : nullptr;
  b = to ? to->GetComponent<T>() : nullptr;
  return a && b;
}

}  // namespace

void EnemyComponentCopy::Copy() {
  EnemyController *from = nullptr, *to = nullptr;
  if (!Pair(copyFrom, copyTo, from, to)) return;
  to->follow = from->follow;
  to->patrol = from->patrol;
  to->onAir = from->onAir;
}

void EnemyComponentCopy::CopyFinish() {
  Sliceable *from = nullptr, *to = nullptr;
  if (!Pair(copyFrom, copyTo, from, to)) return;
  to->gameCompleteSliceable = from->gameCompleteSliceable;
  to->finishBloodColor = from->finishBloodColor;
  to->TriggerMultiplier = from->TriggerMultiplier;
  to->finalMultiplier = from->finalMultiplier;
}

void EnemyComponentCopy::Fields(engine::FieldVisitor& v) {
  v("copyFrom", copyFrom);
  v("copyTo", copyTo);
  v("copyVariables", copyVariables);
  v("copyFinish", copyFinish);
}

// The name must match exactly, including case. True means the operation is known, not that
// anything was copied.
bool EnemyComponentCopy::Call(std::string_view operation) {
  if (operation == "Copy") {
    Copy();
    return true;
  }
  if (operation == "CopyFinish") {
    CopyFinish();
    return true;
  }
  return false;
}
