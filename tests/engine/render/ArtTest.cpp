// Procedural primitives, character rigs and world text.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/render/CharacterRig.h"
#include "engine/render/Font.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/WorldText.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

using ArtTest = RenderFixture;

// Each mesh is checked three ways: its bounds against the expected size, the winding of its
// triangles against the stored vertex normals, and, for closed shapes, the winding against the
// direction away from the centre.
TEST_F(ArtTest, PrimitivesHaveTheirSizesAndOutwardFaces) {
  struct Case {
    const char* name;
    Vec3 size;
    bool closed;  // convex and closed: every face points away from the centre
  } cases[] = {
      {"Box", {1, 1, 1}, true},     {"Sphere", {1, 1, 1}, true},   {"Cylinder", {1, 2, 1}, true},
      {"Capsule", {1, 2, 1}, true}, {"Plane", {10, 0, 10}, false}, {"Quad", {1, 1, 0}, false},
      {"Disc", {1, 0, 1}, false},   {"Cone", {1, 1, 1}, true},
  };
  for (const Case& c : cases) {
    MeshData m;
    ASSERT_TRUE(MeshBuilder::ByName(c.name, m)) << c.name;
    // The loop below reads normals with the indices of positions, so a shorter array has to stop
    // the test here.
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    const Bounds b = m.ComputeBounds();
    // The length of the size difference is judged, so errors on several axes add up: 0.015 off on
    // two axes gives about 0.021 and fails.
    EXPECT_NEAR(glm::distance(b.size(), c.size), 0, 0.02f) << c.name;
    const Vec3 centre = b.center();
    int inward = 0;
    const auto& idx = m.submeshes.at(0);
    ASSERT_EQ(idx.size() % 3, 0u);
    for (size_t i = 0; i < idx.size(); i += 3) {
      const Vec3 a = m.positions[idx[i]], bb = m.positions[idx[i + 1]], cc = m.positions[idx[i + 2]];
      // The direction follows the order of the three indices; swapping two of them flips it. Only
      // signs are used below, so neither vector is normalised.
      const Vec3 n = glm::cross(bb - a, cc - a);
      // A triangle without area has a zero cross product, and both dot products below would count
      // it as inward. Stopping here names the real cause.
      ASSERT_GT(glm::length(n), 0.0f) << c.name << ": degenerate triangle";
      const Vec3 normal = m.normals[idx[i]] + m.normals[idx[i + 1]] + m.normals[idx[i + 2]];
      if (glm::dot(n, normal) <= 0) ++inward;
      // The bounds' centre stands in for an inside point, which suits convex solids. On a flat
      // shape the centre lies in the face's own plane, so the product would be about 0 and count
      // as inward; hence the closed flag.
      if (c.closed && glm::dot(n, (a + bb + cc) / 3.0f - centre) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0) << c.name;
  }
  MeshData none;
  EXPECT_FALSE(MeshBuilder::ByName("Teapot", none));
}

TEST_F(ArtTest, MeshLibrarySharesPrimitives) {
  // Pointers are compared here, so an equal copy of the mesh would not pass.
  EXPECT_EQ(MeshLibrary::Get("Box"), MeshLibrary::Get("Box"));
  EXPECT_EQ(MeshLibrary::Get("Teapot"), nullptr);
  auto own = std::make_shared<MeshData>(MeshBuilder::Box());
  // A mesh that was not fetched by a primitive's name still gets a handle that resolves to the
  // same object.
  const std::string handle = MeshLibrary::NameOf(own);
  EXPECT_EQ(MeshLibrary::Resolve(handle), own);
  EXPECT_EQ(MeshLibrary::NameOf(MeshLibrary::Get("Sphere")), "Sphere");
}

TEST_F(ArtTest, RigHasTheNamedJointsAndCopiesWithoutDoubling) {
  GameObject* zombie = GameObject::Create("Zombie");
  auto* rig = zombie->AddComponent<CharacterRig>();
  rig->style = "Zombie";
  // Built at Awake, which ran when it was added; build explicitly for this style.
  GameObject* z2 = GameObject::Create("Zombie2");
  CharacterRig::Build(z2, "Zombie");
  for (const char* part : {"Hips", "Hips/Spine", "Hips/Spine/Head", "Hips/Spine/ArmL", "Hips/Spine/ArmR",
                           "Hips/LegL", "Hips/LegR", "Hips/Spine/Head/HeadMesh"})
    EXPECT_NE(z2->transform()->Find(part), nullptr) << part;
  EXPECT_NEAR(z2->transform()->Find("Hips")->localPosition().y, CharacterRig::HipHeight(), 1e-5f);
  auto* head = z2->transform()->Find("Hips/Spine/Head/HeadMesh")->gameObject()->GetComponent<MeshRenderer>();
  auto* arm = z2->transform()->Find("Hips/Spine/ArmL/ArmLMesh")->gameObject()->GetComponent<MeshRenderer>();
  EXPECT_EQ(head->sharedMaterial(), arm->sharedMaterial()) << "skin is one shared material";
  EXPECT_EQ(head->sharedMaterial()->name(), "ZombieSkin");

  GameObject* built = GameObject::Create("Runner");
  built->AddComponent<CharacterRig>();
  ASSERT_NE(built->transform()->Find("Hips"), nullptr);
  GameObject* copy = Instantiate(built);
  int hips = 0;
  // The copy brings its Hips child along with the rig component, so building again would leave
  // two. They are counted because Find would succeed with two as well.
  for (Transform* c : copy->transform()->children()) hips += c->gameObject()->name() == "Hips";
  EXPECT_EQ(hips, 1);
}

TEST_F(ArtTest, RichTextTagsBecomeRuns) {
  // The 10 is the size for text outside any size tag, as the second run shows.
  auto runs = WorldText::Parse("<size=5>Lv</size>12", 10);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "Lv");
  EXPECT_FLOAT_EQ(runs[0].size, 5);
  EXPECT_EQ(runs[1].text, "12");
  EXPECT_FLOAT_EQ(runs[1].size, 10);

  runs = WorldText::Parse("<color=#ff0000>-3</color> <sprite=0>", 10);
  // The single space between the two tags is a run of its own, between the red text and the icon.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].color, Color(1, 0, 0, 1));
  EXPECT_EQ(runs[1].text, " ");
  EXPECT_TRUE(runs[2].icon);

  struct Case {
    const char* text;
    const char* plain;
  } cases[] = {
      {"<size=5>Lv</size>7", "Lv7"}, {"<b>bold</b>", "bold"},   {"a < b", "a < b"},
      {"<size=oops>x", "x"},         {"</size></color>y", "y"}, {"", ""},
      {"two\nlines", "two\nlines"},  {"<unknown>z", "z"},
  };
  // Unknown tags, unmatched closing tags and a size that is no number vanish from the text, while
  // a lone "<" stays.
  for (const Case& c : cases) EXPECT_EQ(WorldText::PlainText(c.text), c.plain) << c.text;
}

// A font file cut short (SAWDASH_FONT may name any file) is refused with a
// warning naming it; the font reader used to read past its end and crash.
TEST_F(ArtTest, TruncatedFontFileIsRefused) {
  namespace fs = std::filesystem;
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A stream that failed to open yields no characters, so a missing file also ends up here.
  if (whole.empty()) GTEST_SKIP() << "no font file on this machine";
  const fs::path file = fs::temp_directory_path() / "sawdash-render-cut-font.ttf";
  LogCapture log;
  for (size_t cut : {size_t(300), whole.size() / 2}) {
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // Load reads them; trunc discards the previous cut.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
    EXPECT_EQ(Font::Load(file), nullptr) << cut;
  }
  fs::remove(file);
  // One warning for each of the two cuts.
  EXPECT_EQ(log.CountContaining("sawdash-render-cut-font.ttf is not a TrueType font"), 2);
}

TEST_F(ArtTest, LabelSizeFollowsFontSizeAndLines) {
  if (!Font::Default()->atlas()) GTEST_SKIP() << "no font file on this machine";
  GameObject* go = GameObject::Create("Label");
  auto* label = go->AddComponent<WorldText>();
  label->SetText("Lv12");
  const Vec2 one = label->LocalSize();
  EXPECT_NEAR(one.y, 1.0f, 1e-4f) << "fontSize 10 at characterSize 0.1 is one unit";
  label->SetText("Lv12\nLv12");
  EXPECT_NEAR(label->LocalSize().y, 2.0f, 1e-4f);
  label->SetText("<size=5>Lv</size>12");
  // Half of the characters are now at size 5 instead of 10, so the line must be narrower than the
  // first one measured.
  EXPECT_LT(label->LocalSize().x, one.x);
}

}  // namespace
}  // namespace engine::test
