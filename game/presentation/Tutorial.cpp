/*
 * Loops a hand icon between two points by chaining tweens: each finished leg starts the next, and
 * the return leg ends by calling MoveHand again, a round trip of 1.5 seconds.
 */
#include "game/presentation/Tutorial.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "game/framework/GlobalVariables.h"

SAWDASH_REGISTER_COMPONENT(Tutorial);

using engine::tween::Tweens;

void Tutorial::Start() {
  if (GlobalVariables::instance && GlobalVariables::instance->CPINoUI) {
    gameObject()->SetActive(false);
    return;
  }
  MoveHand();
}

void Tutorial::MoveHand() {
  engine::Transform* h = hand.get();
  if (!h || !from || !to) {
    engine::Log::Warning("Tutorial: hand, from and to must be set; the hand stays still");
    return;
  }
  h->SetPosition(from->position());
  Tweens::Move(h, to->position(), kLegSeconds).OnComplete([this, h] {
    // The reference is checked again because it may have emptied during the leg; MoveHand rechecks
    // all three.
    if (!from) return;
    Tweens::Move(h, from->position(), kLegSeconds).OnComplete([this] { MoveHand(); });
  });
}

void Tutorial::OnDisable() {
  // The pending callbacks hold plain pointers to this component and the hand, so the chain has to
  // end here.
  if (hand) Tweens::Kill(hand.get());
}

void Tutorial::Fields(engine::FieldVisitor& v) {
  v("hand", hand);
  v("from", from);
  v("to", to);
}
