/*
 * Checks how renderers, templates and component fields get their materials and textures, and when
 * they share an object or own a copy. Names are looked up in MaterialLibrary and TextureLibrary,
 * which are reached through static calls, so the fixture clears the first after each test and the
 * damaged image test clears the second. A bad definition, an unknown name or a broken image should
 * still give something to draw with, plus a log message that LogCapture counts.
 */
#include <filesystem>
#include <fstream>

#include "engine/content/ContentLoader.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/render/MaterialField.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextureLibrary.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {

// A component with one material field and one texture field, so a test can follow both from
// template text through Instantiate.
class MaterialHolder final : public Behaviour {
  SAWDASH_COMPONENT(MaterialHolder)
 public:
  MaterialField mat;
  TextureField tex;
  // The names passed here are the keys used in the template text, so renaming one means changing
  // the JSON in the field test too.
  void Fields(FieldVisitor& v) override {
    v("mat", mat);
    v("tex", tex);
  }
};
// Lets template text create the component through "type": "MaterialHolder".
SAWDASH_REGISTER_COMPONENT(MaterialHolder);

namespace {

class MaterialTest : public RenderFixture {
 protected:
  ~MaterialTest() override { MaterialLibrary::Clear(); }
};

TEST_F(MaterialTest, SharedMaterialIsTheSameObjectForEveryRenderer) {
  auto road = MaterialLibrary::Get("TestRoad");
  MeshRenderer* a = MakeShape("Box", Vec3(0.0f), road);
  // Asks by name again instead of passing road, so the test also shows that the library hands out
  // one object per name.
  MeshRenderer* b = MakeShape("Box", Vec3(2.0f), MaterialLibrary::Get("TestRoad"));
  EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());
  a->sharedMaterial()->SetMainTextureOffset(Vec2(3, 0));
  EXPECT_EQ(b->sharedMaterial()->mainTextureOffset(), Vec2(3, 0));
}

TEST_F(MaterialTest, MaterialGivesAPrivateCopyOnce) {
  auto gate = Material::Create("Gate", Color(0, 1, 0, 1));
  MeshRenderer* a = MakeShape("Box", Vec3(0.0f), gate);
  MeshRenderer* b = MakeShape("Box", Vec3(2.0f), gate);
  // The first call to material() gives this renderer its own copy; b goes on using gate, which
  // must stay green when the copy turns red.
  auto mine = a->material();
  EXPECT_NE(mine, gate);
  EXPECT_EQ(a->material(), mine) << "the copy is made once";
  mine->SetColor(Color(1, 0, 0, 1));
  EXPECT_EQ(b->sharedMaterial()->color(), Color(0, 1, 0, 1));
  // Even though gate is the very material the copy was made from, setting it again drops the copy,
  // and the next material() makes a fresh one.
  a->SetSharedMaterial(gate);
  EXPECT_NE(a->material(), mine) << "a new shared material gets a new copy";
}

TEST_F(MaterialTest, SlotsGrowAndReplace) {
  MeshRenderer* r = MakeShape("Box", Vec3(0.0f), nullptr);
  auto m = Material::Create("X");
  // Writing to slot 2 of a renderer with one slot grows the list to three.
  r->SetSharedMaterial(2, m);
  ASSERT_EQ(r->materialCount(), 3);
  EXPECT_EQ(r->sharedMaterials()[2], m);
  // A negative slot is ignored and does not grow or change the list.
  r->SetSharedMaterial(-1, m);
  EXPECT_EQ(r->materialCount(), 3);
}

TEST_F(MaterialTest, InstantiatedCopiesShareTheirMaterials) {
  auto lib = MaterialLibrary::Get("TestShared");
  MeshRenderer* r = MakeShape("Box", Vec3(0.0f), lib);
  r->SetSharedMaterial(1, Material::Create("Private"));  // not in the library
  r->color = Color(0.5f, 0.5f, 0.5f, 1);
  GameObject* copy = Instantiate(r->gameObject());
  auto* cr = copy->GetComponent<MeshRenderer>();
  ASSERT_NE(cr, nullptr);
  ASSERT_EQ(cr->materialCount(), 2);
  EXPECT_EQ(cr->sharedMaterials()[0], lib);
  // This material has no library entry, so the copy must hold the same object; a plain lookup by
  // name could not find it.
  EXPECT_EQ(cr->sharedMaterials()[1], r->sharedMaterials()[1]);
  EXPECT_EQ(cr->color, r->color);
  EXPECT_EQ(copy->GetComponent<MeshFilter>()->sharedMesh(), r->GetComponent<MeshFilter>()->sharedMesh());
}

TEST_F(MaterialTest, DefinitionsFromTextWithProblemsNamed) {
  LogCapture log;
  // The result is false as soon as one entry has a problem, but the good entries are still loaded,
  // and so is the bad one with defaults for the fields that could not be read.
  EXPECT_FALSE(MaterialLibrary::LoadText(R"({
    "Road": {"color": "#808080", "texture": "Checker", "textureScale": [1, 8]},
    "Glass": {"color": [1, 1, 1, 0.4], "transparent": true},
    "Bad": {"color": "green", "transparent": 3, "shiny": true}
  })",
                                         "content/materials.json"));
  auto road = MaterialLibrary::Find("Road");
  ASSERT_NE(road, nullptr);
  // Hex 80 is 128 of 255, about 0.502.
  EXPECT_NEAR(road->color().x, 128 / 255.0f, 1e-3f);
  EXPECT_EQ(road->mainTextureScale(), Vec2(1, 8));
  ASSERT_NE(road->mainTexture(), nullptr);
  EXPECT_TRUE(MaterialLibrary::Find("Glass")->IsBlended());
  auto bad = MaterialLibrary::Find("Bad");
  ASSERT_NE(bad, nullptr) << "a bad entry still gives a usable material";
  EXPECT_EQ(bad->color(), Color(1.0f));
  // Each message carries the file, the entry and the field, and each problem is reported once.
  EXPECT_EQ(log.CountContaining("content/materials.json: Bad.color:"), 1);
  EXPECT_EQ(log.CountContaining("content/materials.json: Bad.transparent:"), 1);
  EXPECT_EQ(log.CountContaining("content/materials.json: Bad.shiny: unknown field"), 1);
  // The array is never closed, so the text as a whole cannot be parsed.
  EXPECT_FALSE(MaterialLibrary::LoadText("[1, 2", "broken.json"));
}

TEST_F(MaterialTest, UnknownNameGivesOneSharedWhiteMaterial) {
  LogCapture log;
  auto a = MaterialLibrary::Get("NoSuchMaterial");
  // The second request must return the same object without a second warning.
  auto b = MaterialLibrary::Get("NoSuchMaterial");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->color(), Color(1.0f));
  EXPECT_EQ(log.CountContaining("NoSuchMaterial"), 1);
}

TEST_F(MaterialTest, HandlesOfPrivateMaterialsResolveWhileTheyLive) {
  std::string handle;
  {
    // m is the sole owner the test keeps, so the material should die at the closing brace. A
    // handle that kept it alive would make the null check below fail.
    auto m = Material::Create("Temp");
    handle = MaterialLibrary::NameOf(m);
    EXPECT_EQ(handle[0], '@');
    EXPECT_EQ(MaterialLibrary::Resolve(handle), m);
  }
  LogCapture log;
  EXPECT_EQ(MaterialLibrary::Resolve(handle), nullptr);
  // Resolve answers null for a handle it cannot read, unlike Get, which falls back to a white
  // material.
  EXPECT_EQ(MaterialLibrary::Resolve("@notanumber"), nullptr);
  EXPECT_EQ(MaterialLibrary::Resolve(""), nullptr);
}

TEST_F(MaterialTest, ContentNamesMeshesMaterialsAndMaterialFields) {
  ContentErrors errors;
  GameObject* t = ContentLoader::LoadTemplateText(R"({
    "name": "Gate", "components": [
      {"type": "MeshFilter", "mesh": "Cylinder"},
      {"type": "MeshRenderer", "materials": ["GateGreen", "GateFrame"], "color": "#ff0000"},
      {"type": "ParticleSystem", "preset": "Blood", "startColor": "#00ff00"}
    ]})",
                                                  "templates/gate.json", &errors);
  ASSERT_NE(t, nullptr) << (errors.messages.empty() ? "" : errors.messages[0]);
  GameObject* go = Instantiate(t);
  auto* r = go->GetComponent<MeshRenderer>();
  ASSERT_EQ(r->materialCount(), 2);
  // Neither material name is defined in this test, so the template and this Get must end at the
  // same library entry.
  EXPECT_EQ(r->sharedMaterials()[0], MaterialLibrary::Get("GateGreen"));
  EXPECT_EQ(r->color, Color(1, 0, 0, 1));
  EXPECT_EQ(go->GetComponent<MeshFilter>()->sharedMesh(), MeshLibrary::Get("Cylinder"));
  auto* ps = go->GetComponent<ParticleSystem>();
  EXPECT_EQ(ps->preset(), "Blood");
  EXPECT_EQ(ps->startColor, Color(0, 1, 0, 1)) << "values after the preset win";
  EXPECT_GT(ps->gravityModifier, 0) << "the preset's other values stay";
}

TEST_F(MaterialTest, MaterialAndTextureFieldsLoadByNameAndCopyShared) {
  ContentErrors errors;
  GameObject* t = ContentLoader::LoadTemplateText(R"({
    "name": "Holder", "components": [
      {"type": "MaterialHolder", "mat": {"material": "Transparent"}, "tex": {"texture": "Stripes"}}
    ]})",
                                                  "templates/holder.json", &errors);
  ASSERT_NE(t, nullptr) << (errors.messages.empty() ? "" : errors.messages[0]);
  GameObject* go = Instantiate(t);
  auto* h = go->GetComponent<MaterialHolder>();
  EXPECT_EQ(h->mat.get(), MaterialLibrary::Get("Transparent"));
  EXPECT_EQ(h->tex.get(), TextureLibrary::Get("Stripes"));
  // Replaces the loaded material with one that is not in the library. The second copy must then
  // share this object and not go back to the name in the template.
  h->mat = Material::Create("RunTime");
  GameObject* copy = Instantiate(go);
  EXPECT_EQ(copy->GetComponent<MaterialHolder>()->mat.get(), h->mat.get());
  EXPECT_EQ(copy->GetComponent<MaterialHolder>()->tex.get(), h->tex.get());
}

// Texture files come from the content folder: a damaged one warns, naming
// the file, and draws white; the name is then known, so it warns once.
TEST_F(MaterialTest, UnreadableTextureFileWarnsOnceAndIsWhite) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "sawdash-render-textures";
  fs::create_directories(root / "textures");
  // The file starts like a PNG but holds no image, so it is found and opened and then fails to
  // decode.
  std::ofstream(root / "textures" / "Damaged.png", std::ios::binary) << "\x89PNG\r\n\x1a\n but then nothing";
  // The content root is shared by all loading code, so the old one is kept and put back before the
  // folder is deleted.
  const fs::path previous = ContentLoader::Root();
  ContentLoader::SetRoot(root);
  LogCapture log;
  auto first = TextureLibrary::Get("Damaged");
  auto again = TextureLibrary::Get("Damaged");
  ContentLoader::SetRoot(previous);
  fs::remove_all(root);
  // Forgets the name "Damaged", which would otherwise stay tied to the white texture.
  TextureLibrary::Clear();
  EXPECT_EQ(first, Texture::WhiteShared());
  EXPECT_EQ(again, first);
  // Two requests but one warning: the second is answered from the known name.
  EXPECT_EQ(log.CountContaining("Damaged.png: not a readable PNG image"), 1);
}

}  // namespace
}  // namespace engine::test
