/*
 * Builds a marker from simple shapes on top of a gate's panel. Start calls Build, which asks
 * Raises for the direction and then places either an upward arrow or a downward arrow with spikes
 * under one parts object. That object also marks the work as done, so a later Build changes
 * nothing.
 */
#include "game/world/GateLook.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "game/presentation/PrimitiveArt.h"
#include "game/world/Gate.h"

using engine::Vec3;

SAWDASH_REGISTER_COMPONENT(GateLook);

namespace {
constexpr const char* kUpColor = "#f4fff0";
constexpr const char* kDownColor = "#1e1e24";
constexpr const char* kSpikeColor = "#e8e8ee";
constexpr int kSpikes = 7;
}  // namespace

// Judges the operation and its value, not the player's count. Neutral values such as +0, -0 and x1
// count as raising, minus -3 raises because it adds, and a divide gate is treated as lowering even
// for a divisor of 1.
bool GateLook::Raises() const {
  const Gate* gate = GetComponent<Gate>();
  if (!gate) return true;
  switch (gate->gateOperation) {
    case GateOperation::plus:
      return gate->gateValue >= 0;
    case GateOperation::multiply:
      return gate->gateValue >= 1;
    case GateOperation::minus:
      return gate->gateValue <= 0;
    case GateOperation::divide:
      return false;
  }
  return true;
}

void GateLook::Start() { Build(); }

void GateLook::Build() {
  engine::Transform* t = transform();
  if (t->Find(kParts)) return;
  // The panel's size and place give the arrow's and the spikes'.
  engine::Transform* panel = t->Find("Panel");
  const Vec3 p = panel ? panel->localPosition() : Vec3(0, 1.6f, 0);
  const Vec3 s = panel ? panel->localScale() : Vec3(3.3f, 2.6f, 0.08f);
  // With the fallback panel the top edge is 1.6 + 1.3 = 2.9.
  const float top = p.y + s.y * 0.5f;
  engine::Transform* g = engine::Runtime::Current().CreateObject(kParts, t)->transform();
  if (Raises()) {
    PrimitiveArt::Part(g, "Arrow", "Cone", Vec3(p.x, top + 0.15f, p.z), Vec3(0.9f, 0.7f, 0.25f), kUpColor);
    PrimitiveArt::Part(g, "Shaft", "Box", Vec3(p.x, top + 0.05f, p.z), Vec3(0.3f, 0.35f, 0.2f), kUpColor);
    return;
  }
  // The downward arrow sits higher than the upward one, which leaves room for the spikes.
  PrimitiveArt::Part(g, "Arrow", "Cone", Vec3(p.x, top + 0.95f, p.z), Vec3(0.9f, 0.7f, 0.25f), kDownColor,
                     Vec3(0, 0, 180));
  PrimitiveArt::Part(g, "Shaft", "Box", Vec3(p.x, top + 1.05f, p.z), Vec3(0.3f, 0.35f, 0.2f), kDownColor);
  for (int i = 0; i < kSpikes; ++i) {
    // Centres each spike in one of seven equal slots. A panel 3.3 wide and centred on 0 gets its
    // first spike near -1.41, the fourth at 0 and the last near 1.41.
    const float x = p.x - s.x * 0.5f + s.x * (static_cast<float>(i) + 0.5f) / kSpikes;
    PrimitiveArt::Part(g, "Spike", "Cone", Vec3(x, top, p.z), Vec3(0.32f, 0.38f, 0.12f), kSpikeColor);
  }
}

void GateLook::Fields(engine::FieldVisitor&) {}
