/*
 * Builds the runner's and chainsaws' extra visuals out of primitive parts when the component
 * starts. Start calls Dress, which dresses the character's joints first, then walks the three
 * chainsaws of the SlicerController on the same object and details their skins one at a time. Each
 * set of parts hangs under a named group, and those groups double as the markers that stop a later
 * call from adding the parts again. Positions on the character are fixed numbers fitted to the
 * rig, while those on a chainsaw are derived from the bar and engine found in each skin.
 */
#include "game/presentation/RunnerLook.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "game/player/Chainsaw.h"
#include "game/player/SlicerController.h"
#include "game/presentation/PrimitiveArt.h"

using engine::Vec3;

SAWDASH_REGISTER_COMPONENT(RunnerLook);

namespace {
constexpr const char* kHair = "#3b2a1e";
constexpr const char* kEyes = "#1b1b22";
constexpr const char* kBackpack = "#ff8c1a";
constexpr const char* kStrap = "#2d2d33";
constexpr const char* kGlove = "#2d2d33";
constexpr const char* kSneaker = "#f4f4f4";
constexpr const char* kSole = "#d83a2a";
constexpr const char* kChain = "#24242a";
constexpr const char* kTooth = "#d9dde2";
constexpr const char* kHandle = "#1e1e22";
constexpr const char* kStarter = "#4a4f57";

// The name matters as much as the object: Dress and DetailSkin look for these groups to tell
// whether the work is done.
engine::Transform* Group(engine::Transform* parent, const char* name) {
  return engine::Runtime::Current().CreateObject(name, parent)->transform();
}
}  // namespace

void RunnerLook::Start() { Dress(); }

void RunnerLook::Dress() {
  engine::Transform* model = transform();
  // These paths spell out the value of kCharacterParts, so renaming that constant means changing
  // them too. Finding either one ends the call before the chainsaws are looked at.
  if (model->Find("Hips/Spine/Head/Look") || model->Find("Hips/Look")) return;
  DressCharacter(model);
  SlicerController* rig = GetComponent<SlicerController>();
  if (!rig) return;
  // A chainsaw slot may be empty, and a model without the controller keeps just its character
  // parts.
  for (Chainsaw* c : {rig->rightChainsaw.get(), rig->leftChainsaw.get(), rig->headChainsaw.get()}) {
    if (!c) continue;
    engine::Transform* blade = c->transform();
    // Children 1.. are the skins; child 0 holds the cutting blade.
    for (int k = 1; k < blade->childCount(); ++k) DetailSkin(blade->GetChild(k));
  }
}

void RunnerLook::DressCharacter(engine::Transform* model) {
  engine::Transform* head = model->Find("Hips/Spine/Head");
  engine::Transform* spine = model->Find("Hips/Spine");
  engine::Transform* hips = model->Find("Hips");
  // Without these three joints the whole figure is skipped, whereas a missing arm or leg further
  // down costs only its own parts.
  if (!head || !spine || !hips) return;
  // The rig's sizes (CharacterRig, scale 1): head sphere 0.45 at +0.24, torso
  // 0.6 × 0.7 × 0.35 at +0.35, arms hanging 0.68 down, legs 0.92 down.
  engine::Transform* h = Group(head, kCharacterParts);
  // Slightly wider than the head (0.48 against 0.45) and set back, so the hair's front ends at
  // -0.03 + 0.235 = 0.205, short of the head's 0.225, and the face stays bare.
  PrimitiveArt::Part(h, "Hair", "Sphere", Vec3(0, 0.32f, -0.03f), Vec3(0.48f, 0.32f, 0.47f), kHair);
  PrimitiveArt::Part(h, "Fringe", "Box", Vec3(0, 0.38f, 0.17f), Vec3(0.34f, 0.08f, 0.1f), kHair);
  PrimitiveArt::Part(h, "EyeL", "Sphere", Vec3(-0.09f, 0.26f, 0.2f), Vec3(0.07f), kEyes);
  PrimitiveArt::Part(h, "EyeR", "Sphere", Vec3(0.09f, 0.26f, 0.2f), Vec3(0.07f), kEyes);

  engine::Transform* t = Group(spine, kCharacterParts);
  // The torso's back is at z = -0.175 and the pack spans -0.33 to -0.17, so it sinks in by 0.005
  // and leaves no gap.
  PrimitiveArt::Part(t, "Backpack", "Box", Vec3(0, 0.4f, -0.25f), Vec3(0.42f, 0.44f, 0.16f), kBackpack);
  PrimitiveArt::Part(t, "Pocket", "Box", Vec3(0, 0.3f, -0.335f), Vec3(0.3f, 0.14f, 0.02f), kStrap);
  // Deeper than the torso (0.38 against 0.35), so one box shows as a strap 0.015 proud on both the
  // chest and the back.
  PrimitiveArt::Part(t, "StrapL", "Box", Vec3(-0.16f, 0.45f, 0.0f), Vec3(0.07f, 0.62f, 0.38f), kStrap);
  PrimitiveArt::Part(t, "StrapR", "Box", Vec3(0.16f, 0.45f, 0.0f), Vec3(0.07f, 0.62f, 0.38f), kStrap);
  PrimitiveArt::Part(t, "Belt", "Box", Vec3(0, 0.04f, 0), Vec3(0.62f, 0.08f, 0.37f), kStrap);

  for (const char* arm : {"ArmL", "ArmR"})
    if (engine::Transform* a = spine->Find(arm))
      PrimitiveArt::Part(Group(a, kCharacterParts), "Glove", "Sphere", Vec3(0, -0.66f, 0.02f), Vec3(0.21f),
                         kGlove);
  for (const char* leg : {"LegL", "LegR"})
    if (engine::Transform* l = hips->Find(leg)) {
      engine::Transform* g = Group(l, kCharacterParts);
      // The shoe's underside is at -0.925 and the sole's upper face at -0.91, so the two overlap
      // and no slit shows between them.
      PrimitiveArt::Part(g, "Sneaker", "Box", Vec3(0, -0.86f, 0.06f), Vec3(0.26f, 0.13f, 0.38f), kSneaker);
      PrimitiveArt::Part(g, "Sole", "Box", Vec3(0, -0.93f, 0.06f), Vec3(0.27f, 0.04f, 0.39f), kSole);
    }
}

void RunnerLook::DetailSkin(engine::Transform* skin) {
  engine::Transform* bar = skin->Find("Bar");
  engine::Transform* engineBox = skin->Find("Engine");
  // The bar is required because everything below is measured from it. The engine is optional and
  // is checked later, so a skin with only a bar still gets its chain and teeth.
  if (!bar || skin->Find(kChainsawParts)) return;
  engine::Transform* g = Group(skin, kChainsawParts);
  // The bar: flat along z, its width along x; the chain runs round its edge.
  const Vec3 b = bar->localPosition(), s = bar->localScale();
  const float halfLength = s.z * 0.5f, halfWidth = s.x * 0.5f;
  if (engine::Transform* teeth = skin->Find("Teeth"))
    teeth->gameObject()->SetActive(false);  // the chain replaces it
  // Wider than the bar but only 0.6 of its thickness, so the chain shows as a 0.03 rim along each
  // edge while the bar's faces stay visible.
  PrimitiveArt::Part(g, "Chain", "Box", b, Vec3(s.x + 0.06f, s.y * 0.6f, s.z), kChain);
  PrimitiveArt::Part(g, "ChainNose", "Cylinder", b + Vec3(0, 0, halfLength),
                     Vec3(s.x + 0.06f, s.y * 0.3f, s.x + 0.06f), kChain);
  // Narrower and thicker than the chain's round end at the same spot, which leaves the dark rim
  // showing around the tip.
  PrimitiveArt::Part(g, "Nose", "Cylinder", b + Vec3(0, 0, halfLength), Vec3(s.x, s.y * 0.55f, s.x),
                     "#c9d0d4");
  // The count is an editable field, so anything below 1 is treated as 1.
  const int n = teethPerSide < 1 ? 1 : teethPerSide;
  for (int i = 0; i < n; ++i) {
    // Spreads the teeth evenly, keeping 0.1 clear of both ends. A bar 1.2 long centred at z = 0
    // with 7 teeth gets them from -0.5 to 0.5, 1/6 apart. With one tooth the divisor becomes 1
    // instead of 0 and the tooth sits at the low end.
    const float z =
        b.z - halfLength + 0.1f + (2.0f * halfLength - 0.2f) * static_cast<float>(i) / (n > 1 ? n - 1 : 1);
    // Mirrored about the skin's own x = 0 rather than the bar's x, so the teeth fit a bar centred
    // there.
    for (float side : {-1.0f, 1.0f})
      PrimitiveArt::Part(g, "Tooth", "Box", Vec3(side * (halfWidth + 0.05f), b.y, z),
                         Vec3(0.05f, s.y * 0.7f, 0.06f), kTooth, Vec3(0, 45, 0));
  }
  if (!engineBox) return;
  // The engine: a top handle, a rear handle and the pull-start on its side.
  const Vec3 e = engineBox->localPosition(), es = engineBox->localScale();
  // The engine's upper and rear faces, taken from its centre and full size. With y = 0.1 and
  // height 0.2 the top is 0.2, the posts fill 0.2 to 0.3 and the handle is centred at 0.3.
  const float top = e.y + es.y * 0.5f, rear = e.z - es.z * 0.5f;
  PrimitiveArt::Part(g, "TopHandle", "Box", Vec3(e.x, top + 0.1f, e.z), Vec3(0.05f, 0.05f, es.z * 0.8f),
                     kHandle);
  PrimitiveArt::Part(g, "PostFront", "Box", Vec3(e.x, top + 0.05f, e.z + es.z * 0.35f),
                     Vec3(0.05f, 0.1f, 0.05f), kHandle);
  PrimitiveArt::Part(g, "PostRear", "Box", Vec3(e.x, top + 0.05f, e.z - es.z * 0.35f),
                     Vec3(0.05f, 0.1f, 0.05f), kHandle);
  // Its centre lies half its 0.14 depth behind the rear face, so the handle starts flush with the
  // engine.
  PrimitiveArt::Part(g, "RearHandle", "Box", Vec3(e.x, e.y - 0.02f, rear - 0.07f),
                     Vec3(0.07f, es.y * 0.6f, 0.14f), kHandle);
  // The quarter turn about z lays the cylinder's axis along x, so the disc faces out of the
  // engine's side; its diameter follows the engine's height.
  PrimitiveArt::Part(g, "Starter", "Cylinder", Vec3(e.x + es.x * 0.5f + 0.02f, e.y, e.z),
                     Vec3(es.y * 0.55f, 0.03f, es.y * 0.55f), kStarter, Vec3(0, 0, 90));
  PrimitiveArt::Part(g, "Guard", "Box", Vec3(e.x, e.y, e.z + es.z * 0.5f + 0.02f),
                     Vec3(es.x * 1.1f, es.y * 1.05f, 0.03f), kHandle);
}

void RunnerLook::Fields(engine::FieldVisitor& v) { v("teethPerSide", teethPerSide); }
