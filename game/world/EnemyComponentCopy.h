#pragma once
// EnemyComponentCopy: level set-up help that copies enemy settings from one
// object to another.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

class EnemyComponentCopy : public engine::Behaviour {
  SAWDASH_COMPONENT(EnemyComponentCopy)
 public:
  engine::Ref<engine::GameObject> copyFrom;
  engine::Ref<engine::GameObject> copyTo;
  bool copyVariables = false;
  bool copyFinish = false;

  /// Copies follow, patrol and onAir between the objects' EnemyControllers.
  void Copy();
  /// Copies the finish line-up settings between the objects' Sliceables
  /// (gameCompleteSliceable, finishBloodColor, TriggerMultiplier, finalMultiplier).
  void CopyFinish();

  void Fields(engine::FieldVisitor& v) override;
  bool Call(std::string_view operation) override;
};
