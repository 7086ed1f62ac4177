/*
 * Builds crates, zombies and blades as live objects, steps the runtime and checks which contacts
 * end in a cut and what each cut leaves behind. A blade cuts once its slice identifier equals the
 * target's, so a test builds the target, registers a listener, hands the identifier to the blade
 * and then runs frames. Listening has to come before the cutting frame, because the target is
 * destroyed when that frame ends. Results collect in one vector that the fixture owns. A few tests
 * skip contact and call the slicer or the mesh baker directly.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/CharacterRig.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/slicer/CharacterSlicer.h"
#include "engine/slicer/MeshBaker.h"
#include "engine/slicer/ObjectSlicer.h"
#include "engine/slicer/SliceIdSource.h"
#include "engine/slicer/SliceTrigger.h"
#include "engine/slicer/SlicedPart.h"
#include "engine/slicer/SlicerBlade.h"
#include "tests/engine/slicer/MeshShapes.h"

namespace engine {

/// A game-side behaviour on targets: parts must carry copies of it.
class SliceTestPayload final : public Behaviour {
  SAWDASH_COMPONENT(SliceTestPayload)
 public:
  // The crate builder sets 7 and the blood template sets 3, so a copy that was given a fresh
  // component instead of the source's values would show 0 here.
  int level = 0;
  void Fields(FieldVisitor& v) override { v("level", level); }
};
SAWDASH_REGISTER_COMPONENT(SliceTestPayload);

namespace {

using slicer_test::ClosedProblems;
using slicer_test::Volume;

// The runtime is declared first, so it exists before the materials and outlives them and the
// stored results. GoogleTest builds a new fixture for each test, so objects and results do not
// carry over from one test to the next.
class SlicerFixture : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.02f;  // one frame = one physics step

  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) rt_.Frame(kStep);
  }

  /// A 2×2×2 crate at `at`, with a trigger a little larger than its mesh.
  GameObject* Crate(Vec3 at = Vec3{0.0f}, Vec3 triggerSize = Vec3{2.2f}) {
    // The mesh reaches 1 unit from the centre and the default trigger 1.1, so contact starts 0.1
    // before a blade reaches the surface. A test that needs contact without a cut passes a larger
    // trigger.
    GameObject* go = GameObject::Create("Crate");
    go->transform()->SetPosition(at);
    go->AddComponent<MeshFilter>()->SetSharedMesh(std::make_shared<MeshData>(slicer_test::Box()));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(wood_);
    auto* trigger = go->AddComponent<BoxCollider>();
    trigger->SetSize(triggerSize);
    trigger->SetIsTrigger(true);
    // A kinematic body is not moved by gravity or by contacts, so the crate stays at its given
    // position however many frames a test runs.
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* slicer = go->AddComponent<ObjectSlicer>();
    // Parts then list two materials, wood for the skin and this one for the cap. Without it they
    // list just the target's own.
    slicer->cutMaterial = cut_;
    go->AddComponent<SliceTrigger>();
    go->AddComponent<SliceTestPayload>()->level = 7;
    return go;
  }

  /// A flat blade at `at` (its up is world up unless turned), on a kinematic body.
  SlicerBlade* Blade(Vec3 at, Quat rotation = Quat{1, 0, 0, 0}) {
    // The blade is returned without the target's identifier. Until the caller sets a matching one,
    // touching a target is not enough to cut it.
    GameObject* go = GameObject::Create("Blade");
    go->transform()->SetPosition(at);
    go->transform()->SetRotation(rotation);
    auto* box = go->AddComponent<BoxCollider>();
    // The slab is 3 wide against the crate's 2, so it covers the whole cross-section. At height
    // 0.3 its 0.05 thickness spans 0.275 to 0.325, well inside the crate.
    box->SetSize(Vec3{3.0f, 0.05f, 3.0f});
    box->SetIsTrigger(true);
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    return go->AddComponent<SlicerBlade>();
  }

  /// Records every finished cut of `slicer`.
  void Listen(TargetSlicer* slicer) {
    // Results are appended, so a test that listens to several slicers in a loop must clear the
    // vector each round or its counts would add up.
    slicer->onSliceFinished.Add(this, [this](const SliceResult& r) { results_.push_back(r); });
  }

  Runtime rt_;
  std::shared_ptr<Material> wood_ = Material::Create("Wood");
  std::shared_ptr<Material> cut_ = Material::Create("Cut");
  std::vector<SliceResult> results_;
};

// Identifiers must stay above zero because a target ignores an imposed identifier of 0. The set
// rejects a repeated value, which makes the second check fail on any duplicate among the 1000
// draws.
TEST(SliceIdSource, IdentitiesArePositiveAndUnique) {
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) {
    const int id = SliceIdSource::Next();
    EXPECT_GT(id, 0);
    EXPECT_TRUE(seen.insert(id).second);
  }
}

TEST_F(SlicerFixture, TargetIdentityIsDrawnOnceAndCanBeImposed) {
  auto* slicer = Crate()->GetComponent<ObjectSlicer>();
  // Asking a second time must give the same number. A blade is handed the value once and compared
  // later, so an identifier that changed between reads would never match.
  const int id = slicer->SliceID();
  EXPECT_GT(id, 0);
  EXPECT_EQ(slicer->SliceID(), id);
  auto* other = Crate(Vec3{5, 0, 0})->GetComponent<ObjectSlicer>();
  EXPECT_NE(other->SliceID(), id);
  other->SetSliceID(id + 1000);
  EXPECT_EQ(other->SliceID(), id + 1000);
  other->SetSliceID(0);  // ignored
  EXPECT_EQ(other->SliceID(), id + 1000);
}

TEST_F(SlicerFixture, BladePlaneIsItsFlatPlaneThroughTheColliderCentre) {
  // A turn of 90° about z takes up from (0, 1, 0) to (-1, 0, 0), which becomes the plane's normal.
  SlicerBlade* blade = Blade(Vec3{1, 2, 3}, math::Euler(0, 0, 90));
  // The centre is shifted along local z, the axis the blade was turned about, so in world space it
  // moves from (1, 2, 3) to (1, 2, 4). A plane taken through the object's position would pass the
  // normal check too, and also the next two distances, as the shift lies within the plane.
  blade->gameObject()->GetComponent<BoxCollider>()->SetCenter(Vec3{0, 0, 1});
  const SlicePlane p = blade->CuttingPlane();
  EXPECT_NEAR(glm::length(p.normal - Vec3{-1, 0, 0}), 0.0f, 1e-5f);  // up turned 90° about z
  EXPECT_NEAR(p.SignedDistance(Vec3{1, 2, 4}), 0.0f, 1e-5f);         // the collider's centre
  // The point lies one unit towards -x, the way the normal points, so its distance is +1. This
  // fixes the sign convention that the side and order checks further down rely on.
  EXPECT_NEAR(p.SignedDistance(Vec3{0, 2, 3}), 1.0f, 1e-5f);
  // A blade held flat (its local up along world up after a spin pose) cuts horizontally.
  SlicerBlade* flat = Blade(Vec3{0.0f}, math::Euler(0, 45, 0));
  EXPECT_NEAR(flat->CuttingPlane().normal.y, 1.0f, 1e-5f);
}

// One row of the cut rule. Rows are filled by position, so a new field must keep its place in step
// with the table. Apart from the first, each row breaks a single condition, so a failure points at
// that condition.
struct RuleCase {
  const char* name;
  bool matchingId = true;
  bool bladeEnabled = true;
  bool bladeColliderEnabled = true;
  bool triggerEnabled = true;
  bool disableSlicing = false;
  bool slicerEnabled = true;
  bool cuts = true;
};

TEST_F(SlicerFixture, CutRule) {
  const RuleCase cases[] = {
      {"everything on", true, true, true, true, false, true, true},
      {"wrong identifier", false, true, true, true, false, true, false},
      {"blade disabled", true, false, true, true, false, true, false},
      {"blade collider disabled", true, true, false, true, false, true, false},
      {"slice trigger disabled", true, true, true, false, false, true, false},
      {"cutting disabled on the trigger", true, true, true, true, true, true, false},
      {"slicer disabled", true, true, true, true, false, false, false},
  };
  float x = 0;
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Crates that were not cut stay in the scene with their blades. Ten units between cases is
    // more than the 3 unit slab spans, so an earlier blade cannot touch a later crate, even if its
    // identifier happened to match.
    x += 10;  // each case far from the others
    GameObject* crate = Crate(Vec3{x, 0, 0});
    auto* slicer = crate->GetComponent<ObjectSlicer>();
    SlicerBlade* blade = Blade(Vec3{x, 0.3f, 0});
    // Adding 1 keeps the wrong identifier positive, so it is a valid value that simply belongs to
    // something else.
    blade->SetSliceID(c.matchingId ? slicer->SliceID() : slicer->SliceID() + 1);
    // All switches are set before the first frame, so no step runs with the default state, which
    // would cut.
    blade->SetEnabled(c.bladeEnabled);
    blade->gameObject()->GetComponent<BoxCollider>()->SetEnabled(c.bladeColliderEnabled);
    crate->GetComponent<SliceTrigger>()->SetEnabled(c.triggerEnabled);
    crate->GetComponent<SliceTrigger>()->disableSlicing = c.disableSlicing;
    slicer->SetEnabled(c.slicerEnabled);
    results_.clear();
    Listen(slicer);
    // The handle turns false once its object is destroyed, so it can be tested after the frames,
    // when a plain pointer might no longer be valid.
    const Ref<ObjectSlicer> handle = slicer;
    // One step is enough for a cut. The two extra ones would reveal a late or repeated cut in the
    // count.
    Step(3);
    EXPECT_EQ(results_.size(), c.cuts ? 1u : 0u);
    EXPECT_EQ(bool(handle), !c.cuts) << "a cut target is destroyed at the end of the frame";
  }
}

TEST_F(SlicerFixture, CutsInTheFirstStepTheRuleHolds) {
  GameObject* crate = Crate();
  auto* slicer = crate->GetComponent<ObjectSlicer>();
  auto* trigger = crate->GetComponent<SliceTrigger>();
  Listen(slicer);
  SlicerBlade* blade = Blade(Vec3{0, 0.3f, 0});
  // Blocks the cut while the identifier and the overlap are already right, so the next two steps
  // establish the contact and nothing else.
  trigger->disableSlicing = true;
  blade->SetSliceID(slicer->SliceID());
  Step(2);
  EXPECT_TRUE(results_.empty());
  trigger->disableSlicing = false;  // a staying contact cuts once allowed
  // The contact began in an earlier step, so no new enter event is due here. The cut has to come
  // from a contact that is merely continuing.
  Step(1);
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_[0].blade.get(), blade);
  Step(3);
  EXPECT_EQ(results_.size(), 1u) << "a target is cut once";
}

// The identifier handed over while the contacts of a step are delivered (by
// another behaviour, as the game's blade trigger does) counts in that step.
class HandsIdOnContact final : public Behaviour {
  SAWDASH_COMPONENT(HandsIdOnContact)
 public:
  Ref<SlicerBlade> blade;
  // Counts the handovers, so the test can tell that the callback really ran and ran once.
  int handed = 0;
  void OnTriggerEnter(Collider* other) override {
    // Looks on the touched object itself, not on its parents, and asks for the base type, so any
    // kind of slicer is found. The handle check covers a blade that was not assigned or is already
    // gone.
    if (auto* s = other->gameObject()->GetComponent<TargetSlicer>(); s && blade) {
      blade->SetSliceID(s->SliceID());
      ++handed;
    }
  }
};

// Nothing but the callback gives this blade its identifier. A cut after a single step therefore
// means the rule was judged with the value handed over during contact delivery, not with the one
// held when the step began.
TEST_F(SlicerFixture, IdentifierHandedInTheSameStepCutsInThatStep) {
  SlicerBlade* blade = Blade(Vec3{0, 0.3f, 0});
  auto* hands = blade->gameObject()->AddComponent<HandsIdOnContact>();
  hands->blade = blade;
  GameObject* crate = Crate();
  Listen(crate->GetComponent<ObjectSlicer>());
  Step(1);
  EXPECT_EQ(hands->handed, 1);
  EXPECT_EQ(results_.size(), 1u);
}

TEST_F(SlicerFixture, TriggerOnAChildCutsForTheSlicerAbove) {
  GameObject* crate = GameObject::Create("Crate");
  crate->AddComponent<MeshFilter>()->SetSharedMesh(std::make_shared<MeshData>(slicer_test::Box()));
  crate->AddComponent<MeshRenderer>()->SetSharedMaterial(wood_);
  crate->AddComponent<Rigidbody>()->SetIsKinematic(true);
  auto* slicer = crate->AddComponent<ObjectSlicer>();
  // The collider and the SliceTrigger sit on a child, while the slicer, mesh and body sit on the
  // parent, so the trigger has to find its target up the hierarchy.
  GameObject* zone = GameObject::Create("Zone", crate->transform());
  auto* box = zone->AddComponent<BoxCollider>();
  box->SetSize(Vec3{2.2f});
  box->SetIsTrigger(true);
  auto* trigger = zone->AddComponent<SliceTrigger>();
  EXPECT_EQ(trigger->Target(), slicer);
  Listen(slicer);
  Blade(Vec3{0, -0.5f, 0})->SetSliceID(slicer->SliceID());
  Step(1);
  ASSERT_EQ(results_.size(), 1u);
  // No cut material: the caps draw with the target's own material.
  const auto& mats = results_[0].parts[0]->GetComponent<MeshRenderer>()->sharedMaterials();
  // With one material there must be one submesh as well, so the cap's triangles join the skin's. A
  // second submesh would have no material to draw with.
  ASSERT_EQ(mats.size(), 1u);
  EXPECT_EQ(mats[0], wood_);
  const auto& mesh = *results_[0].parts[0]->GetComponent<MeshFilter>()->sharedMesh();
  EXPECT_EQ(mesh.submeshes.size(), 1u);
  EXPECT_EQ(ClosedProblems(mesh), "");
  // The part's zone trigger is gone with the other colliders; its SliceTrigger is off.
  EXPECT_FALSE(
      results_[0].parts[0]->transform()->Find("Zone")->gameObject()->GetComponent<SliceTrigger>()->Enabled());
}

TEST_F(SlicerFixture, APlaneThatMissesTheMeshDoesNotCut) {
  // The trigger reaches y = 2 and the mesh ends at y = 1, so a blade at 1.5 is in contact while
  // its plane passes above everything.
  GameObject* crate = Crate(Vec3{0.0f}, Vec3{2.0f, 4.0f, 2.0f});  // the trigger reaches above the mesh
  auto* slicer = crate->GetComponent<ObjectSlicer>();
  Listen(slicer);
  SlicerBlade* blade = Blade(Vec3{0, 1.5f, 0});
  blade->SetSliceID(slicer->SliceID());
  Step(2);
  EXPECT_TRUE(results_.empty());
  // A miss must not use up the target. It stays uncut, and moving the blade down to 0.5 cuts it in
  // the very next step.
  EXPECT_FALSE(slicer->IsCut());
  blade->transform()->SetPosition(Vec3{0, 0.5f, 0});
  Step(1);
  EXPECT_EQ(results_.size(), 1u);
}

TEST_F(SlicerFixture, ObjectPartsAreCopiesWithTheirSideMesh) {
  GameObject* crate = Crate(Vec3{0, 1, 0});
  // Uneven scale shows whether scale is applied twice or lost. Parts must keep it on their
  // transform while their meshes stay in unscaled local space, which is why the volumes below are
  // compared with the plain box.
  crate->transform()->SetLocalScale(Vec3{2, 1, 1});
  auto* slicer = crate->GetComponent<ObjectSlicer>();
  Listen(slicer);
  Ref<GameObject> original = crate;
  // The tilted plane follows y = 1.25 + x·tan 10°. Over the scaled crate, x from -2 to 2, that
  // runs from about 0.90 to 1.60, inside its height of 0 to 2, so the plane leaves through the
  // sides and misses the top and bottom.
  SlicerBlade* blade = Blade(Vec3{0, 1.25f, 0}, math::Euler(0, 0, 10));
  blade->SetSliceID(slicer->SliceID());
  bool originalReadable = false;
  // A second handler under the same owner as the recording one, and both must run. The target has
  // to be alive here so listeners can read it, yet already neither touching nor drawing.
  slicer->onSliceFinished.Add(this, [&](const SliceResult&) {
    originalReadable = bool(original);
    EXPECT_FALSE(original->GetComponent<BoxCollider>()->Enabled()) << "the target stops touching at once";
    EXPECT_FALSE(original->GetComponent<MeshRenderer>()->Enabled());
  });
  Step(1);
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_TRUE(originalReadable);
  EXPECT_FALSE(original) << "the target is destroyed at the end of the frame";
  const SliceResult& r = results_[0];
  ASSERT_EQ(r.parts.size(), 2u);
  EXPECT_TRUE(r.bloodObjects.empty());
  const double volumeBefore = Volume(slicer_test::Box());
  double volumeAfter = 0;
  for (const auto& part : r.parts) {
    ASSERT_TRUE(part);
    // The parts' scale is compared with the crate's own, so a cut must not bake the scale into the
    // mesh and reset the transform.
    EXPECT_NEAR(glm::length(part->transform()->localScale() - Vec3{2, 1, 1}), 0.0f, 1e-6f);
    auto* filter = part->GetComponent<MeshFilter>();
    ASSERT_TRUE(filter && filter->sharedMesh());
    EXPECT_EQ(ClosedProblems(*filter->sharedMesh()), "");
    volumeAfter += Volume(*filter->sharedMesh());
    auto* renderer = part->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer);
    EXPECT_TRUE(renderer->Enabled());
    ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
    EXPECT_EQ(renderer->sharedMaterials()[0], wood_);
    EXPECT_EQ(renderer->sharedMaterials()[1], cut_) << "the cap draws with the cut material";
    EXPECT_FALSE(filter->sharedMesh()->submeshes[1].empty());
    std::vector<Collider*> colliders = part->GetComponentsInChildren<Collider>(true);
    // The copied box trigger must be gone. The hull of the part's own side is the one collider
    // left, and it is solid, so the part can collide.
    ASSERT_EQ(colliders.size(), 1u);
    auto* hull = dynamic_cast<MeshCollider*>(colliders[0]);
    ASSERT_TRUE(hull);
    EXPECT_FALSE(hull->isTrigger());
    ASSERT_TRUE(hull->mesh());
    EXPECT_FALSE(hull->mesh()->positions.empty());
    EXPECT_TRUE(part->GetComponent<Rigidbody>() && part->GetComponent<Rigidbody>()->Enabled());
    ASSERT_TRUE(part->GetComponent<SliceTestPayload>());
    EXPECT_EQ(part->GetComponent<SliceTestPayload>()->level, 7);
    EXPECT_TRUE(part->GetComponent<ObjectSlicer>()->IsCut());
    EXPECT_FALSE(part->GetComponent<SliceTrigger>()->Enabled());
    ASSERT_TRUE(part->GetComponent<SlicedPart>());
    // Both must point to the same mesh, not to equal copies.
    EXPECT_EQ(part->GetComponent<SlicedPart>()->mesh(), filter->sharedMesh());
  }
  // The two sides must add up to the uncut box. A gap, an overlap or a cap facing the wrong way
  // would change the sum.
  EXPECT_NEAR(volumeAfter, volumeBefore, 1e-4 * volumeBefore);
  EXPECT_NEAR(r.cutNormal.y, std::cos(10.0f * math::kDeg2Rad), 1e-4f);
  EXPECT_NEAR(blade->CuttingPlane().SignedDistance(r.cutPosition), 0.0f, 1e-4f);
  // The cut position must lie on the plane and also close to the middle of the section, here the
  // blade's own centre, as the plane crosses the crate evenly.
  EXPECT_LT(glm::length(r.cutPosition - Vec3{0, 1.25f, 0}), 0.1f);
}

// Order follows world height, not the plane's sign. At a roll of 150° the normal's y is cos 150°,
// about -0.87, so the upper part is on the negative side, just as at 180°.
TEST_F(SlicerFixture, ObjectPartsComeUpperFirst) {
  // Normal up: the upper part is the positive side; blade upside down: the negative side.
  for (const float roll : {0.0f, 180.0f, 150.0f}) {
    SCOPED_TRACE(roll);
    // The roll doubles as the x position, which keeps the three crates at least 30 units apart.
    GameObject* crate = Crate(Vec3{roll, 0, 0});
    auto* slicer = crate->GetComponent<ObjectSlicer>();
    results_.clear();
    Listen(slicer);
    SlicerBlade* blade = Blade(Vec3{roll, -0.4f, 0}, math::Euler(0, 0, roll));
    blade->SetSliceID(slicer->SliceID());
    Step(1);
    ASSERT_EQ(results_.size(), 1u);
    const auto& parts = results_[0].parts;
    ASSERT_EQ(parts.size(), 2u);
    const float upper = parts[0]->GetComponent<MeshRenderer>()->worldBounds().center().y;
    const float lower = parts[1]->GetComponent<MeshRenderer>()->worldBounds().center().y;
    EXPECT_GT(upper, lower);
    blade->SetEnabled(false);
  }
}

TEST_F(SlicerFixture, PartsAreNeverCutAgain) {
  GameObject* crate = Crate();
  auto* slicer = crate->GetComponent<ObjectSlicer>();
  Listen(slicer);
  SlicerBlade* blade = Blade(Vec3{0, 0.3f, 0});
  blade->SetSliceID(slicer->SliceID());
  Step(1);
  ASSERT_EQ(results_.size(), 1u);
  GameObject* part = results_[0].parts[0].get();
  auto* partSlicer = part->GetComponent<ObjectSlicer>();
  int partCuts = 0;
  partSlicer->onSliceFinished.Add(this, [&](const SliceResult&) { ++partCuts; });
  // A part starts with its SliceTrigger off. Turning it on and matching the identifier removes
  // those two obstacles, leaving the part's cut state to refuse.
  part->GetComponent<SliceTrigger>()->SetEnabled(true);
  blade->SetSliceID(partSlicer->SliceID());
  Step(3);
  EXPECT_EQ(partCuts, 0);
  // The direct call must refuse too, so the protection does not depend on the contact rule.
  EXPECT_FALSE(partSlicer->Slice(blade->CuttingPlane(), blade));
}

TEST_F(SlicerFixture, ACopyOfAPartGetsItsColliderBack) {
  GameObject* crate = Crate();
  auto* slicer = crate->GetComponent<ObjectSlicer>();
  Listen(slicer);
  // A direct call needs no blade, contact or frame. The result is already recorded when it
  // returns.
  ASSERT_TRUE(slicer->Slice(SlicePlane::FromPointNormal(Vec3{0, 0.2f, 0}, Vec3{0, 1, 0})));
  ASSERT_EQ(results_.size(), 1u);
  GameObject* part = results_[0].parts[1].get();
  GameObject* copy = Instantiate(part, part->transform()->position(), part->transform()->rotation());
  auto* hull = copy->GetComponent<MeshCollider>();
  ASSERT_TRUE(hull);
  ASSERT_TRUE(hull->mesh());
  // Pointer equality: the copy shares the part's hull mesh rather than building its own.
  EXPECT_EQ(hull->mesh(), part->GetComponent<MeshCollider>()->mesh());
  EXPECT_EQ(copy->GetComponent<MeshFilter>()->sharedMesh(), part->GetComponent<MeshFilter>()->sharedMesh());
}

TEST_F(SlicerFixture, BakerPutsEveryDrawnMeshIntoTheRootSpace) {
  GameObject* root = GameObject::Create("Root");
  root->transform()->SetPosition(Vec3{5, 0, 0});
  root->transform()->SetLocalScale(Vec3{2.0f});
  GameObject* child = GameObject::Create("Child", root->transform());
  child->transform()->SetLocalPosition(Vec3{0, 3, 0});
  child->transform()->SetLocalScale(Vec3{-1, 1, 1});  // mirrored: the winding must flip
  auto mesh = std::make_shared<MeshData>(slicer_test::Box());
  child->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  child->AddComponent<MeshRenderer>()->SetSharedMaterial(wood_);
  GameObject* hidden = GameObject::Create("Hidden", root->transform());
  hidden->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  hidden->AddComponent<MeshRenderer>()->SetEnabled(false);
  BakedMesh baked;
  ASSERT_TRUE(MeshBaker::Bake(*root, baked));
  EXPECT_EQ(baked.rendererIndices.size(), 1u);
  EXPECT_EQ(baked.materials, std::vector<std::shared_ptr<Material>>{wood_});
  // Root space leaves out the root's own position and scale, so the centre is at the child's local
  // height of 3. In world space it would be at 6, and the volume 64 instead of 8.
  const Bounds b = baked.mesh.ComputeBounds();
  EXPECT_NEAR(b.center().y, 3.0f, 1e-5f);
  EXPECT_NEAR(Volume(baked.mesh), 8.0, 1e-5) << "a mirrored part keeps its outside out";
  EXPECT_EQ(ClosedProblems(baked.mesh), "");
  GameObject* flat = GameObject::Create("Flat");
  // A zero scale on one axis has no inverse, so points cannot be brought into this root's space
  // and the bake must report failure.
  flat->transform()->SetLocalScale(Vec3{1, 0, 1});
  flat->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  flat->AddComponent<MeshRenderer>();
  EXPECT_FALSE(MeshBaker::Bake(*flat, baked));
}

class CharacterFixture : public SlicerFixture {
 protected:
  // Builds a rigged character with a blood template. Each call makes a new template and points
  // blood_ at it, so the field refers to the latest zombie's.
  GameObject* Zombie(Vec3 at) {
    GameObject* go = GameObject::Create("Zombie");
    go->transform()->SetPosition(at);
    CharacterRig::Build(go, "Zombie");
    auto* body = go->AddComponent<CapsuleCollider>();
    body->SetIsTrigger(true);
    // A height of 2 centred at y = 1 makes the capsule run from the feet at 0 up to 2.
    body->SetCenter(Vec3{0, 1, 0});
    body->SetHeight(2.0f);
    body->SetRadius(0.5f);
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* slicer = go->AddComponent<CharacterSlicer>();
    slicer->cutMaterial = cut_;
    blood_ = GameObject::Create("Blood");
    blood_->AddComponent<SliceTestPayload>()->level = 3;
    slicer->bloodTemplate = blood_;
    go->AddComponent<SliceTrigger>();
    return go;
  }
  GameObject* blood_ = nullptr;
};

TEST_F(CharacterFixture, CutsThePoseNegativeSideFirstWithBlood) {
  GameObject* zombie = Zombie(Vec3{0.0f});
  // A pose: the left arm raised sideways. The parts must show it.
  Transform* arm = zombie->transform()->Find("Hips/Spine/ArmL");
  ASSERT_TRUE(arm);
  arm->SetLocalRotation(math::Euler(0, 0, -90));
  auto* slicer = zombie->GetComponent<CharacterSlicer>();
  Listen(slicer);
  BakedMesh posed;
  // Baked after posing and before the cut, this gives the volume that the two parts together must
  // match.
  ASSERT_TRUE(MeshBaker::Bake(*zombie, posed));
  SlicerBlade* blade = Blade(Vec3{0, 1.0f, 0}, math::Euler(20, 0, 0));
  blade->SetSliceID(slicer->SliceID());
  // Taken before the step, so the checks use the plane the blade had when it cut.
  const SlicePlane plane = blade->CuttingPlane();
  Step(1);
  ASSERT_EQ(results_.size(), 1u);
  const SliceResult& r = results_[0];
  ASSERT_EQ(r.parts.size(), 2u);
  double volume = 0;
  for (size_t i = 0; i < 2; ++i) {
    GameObject* part = r.parts[i].get();
    ASSERT_TRUE(part);
    const auto& mesh = *part->GetComponent<MeshFilter>()->sharedMesh();
    // The rig's primitives have hairline seam cracks of their own (~1e-7): weld them for the check.
    EXPECT_EQ(ClosedProblems(slicer_test::Welded(mesh, 1e-6f), true), "");
    volume += Volume(mesh);
    // The factor turns each side's distances positive, so one comparison serves both parts. A
    // vertex on the cut itself may be off by 0.0001.
    const float side = i == 0 ? -1.0f : 1.0f;  // negative side first
    for (const Vec3& p : mesh.positions)
      EXPECT_GE(side * plane.SignedDistance(part->transform()->TransformPoint(p)), -1e-4f);
    // The rig's own renderers are off; the root draws the side.
    for (Renderer* rr : part->GetComponentsInChildren<Renderer>(true))
      EXPECT_EQ(rr->Enabled(), rr->gameObject() == part) << rr->gameObject()->name();
    EXPECT_TRUE(part->GetComponent<CharacterSlicer>()->IsCut());
  }
  EXPECT_NEAR(volume, Volume(posed.mesh), 1e-4 * Volume(posed.mesh));
  // The raised arm reaches out sideways in the baked pose.
  Bounds upper = r.parts[1]->GetComponent<MeshFilter>()->sharedMesh()->ComputeBounds();
  // The plane's normal points mostly up, so parts[1] is the upper half with the raised arm. Parts
  // cut from the rest pose instead would not reach this far.
  EXPECT_LT(upper.min.x, -0.6f);
  // Blood on each part, at the cut, facing out of its cut face.
  ASSERT_EQ(r.bloodObjects.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    GameObject* b = r.bloodObjects[i].get();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->transform()->parent(), r.parts[i]->transform());
    EXPECT_EQ(b->GetComponent<SliceTestPayload>()->level, 3);
    EXPECT_NEAR(glm::length(b->transform()->position() - r.cutPosition), 0.0f, 1e-4f);
    // The negative side's cut face looks along the normal and the positive side's against it, so
    // the two blood objects face opposite ways.
    const Vec3 outward = i == 0 ? plane.normal : -plane.normal;
    EXPECT_NEAR(glm::dot(b->transform()->forward(), outward), 1.0f, 1e-4f);
  }
  EXPECT_NEAR(plane.SignedDistance(r.cutPosition), 0.0f, 1e-3f);
  EXPECT_NEAR(r.cutPosition.y, 1.0f, 0.3f);
  EXPECT_TRUE(blood_->IsAlive()) << "the template stays";
}

TEST_F(CharacterFixture, NoBloodTemplateNoBlood) {
  GameObject* zombie = Zombie(Vec3{0.0f});
  auto* slicer = zombie->GetComponent<CharacterSlicer>();
  // The template is optional. The cut still yields both parts, and the blood list stays empty
  // instead of holding null entries.
  slicer->bloodTemplate = nullptr;
  Listen(slicer);
  ASSERT_TRUE(slicer->Slice(SlicePlane::FromPointNormal(Vec3{0, 1.2f, 0}, Vec3{0, -1, 0})));
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_[0].parts.size(), 2u);
  EXPECT_TRUE(results_[0].bloodObjects.empty());
  // Negative side first: with the normal pointing down, that is the upper part.
  EXPECT_GT(results_[0].parts[0]->GetComponent<MeshRenderer>()->worldBounds().center().y,
            results_[0].parts[1]->GetComponent<MeshRenderer>()->worldBounds().center().y);
}

}  // namespace
}  // namespace engine
