#pragma once
// Small registered components used by several core and content tests.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine::test {

struct Stats {
  int hp = 10;
  float armor = 0.5f;
  void Fields(FieldVisitor& v) {
    v("hp", hp);
    v("armor", armor);
  }
};

/// A behaviour with one field of every kind, for loader and copier tests.
class Sample : public Behaviour {
  SAWDASH_COMPONENT(Sample)
 public:
  bool flag = false;
  int level = 1;
  float speed = 2.5f;
  std::string label = "none";
  Vec3 offset{0, 0, 0};
  Ref<GameObject> target;
  Ref<Sample> peer;
  std::vector<int> levels;
  std::vector<Ref<GameObject>> points;
  Stats stats;

  void Fields(FieldVisitor& v) override {
    v("flag", flag);
    v("level", level);
    v("speed", speed);
    v("label", label);
    v("offset", offset);
    v("target", target);
    v("peer", peer);
    v("levels", levels);
    v("points", points);
    v("stats", stats);
  }
};

}  // namespace engine::test
