#pragma once
// BloodTemplate: marks a blood object. With the no-blood switch (CPINoBlood)
// on, it hides its object before its first frame.
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

class BloodTemplate : public engine::Behaviour {
  SAWDASH_COMPONENT(BloodTemplate)
 public:
  void Start() override;
};
