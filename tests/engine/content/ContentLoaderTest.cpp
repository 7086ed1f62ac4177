/*
 * Feeds JSON text and files to the content loader and checks the objects, references and problem
 * messages that come out. Component values travel through the Fields visitor of the test
 * components, whose key strings are the names used in the JSON. An error rejects the whole file,
 * while a warning lets it load, and both are gathered in a ContentErrors. Tests that need files on
 * disk write them to a temporary folder, point the loader's static root at it, and put the old
 * root back afterwards because later tests share it.
 */
#include "engine/content/ContentLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Not a component, only the element type of a list field. The loader fills each element through
// this Fields, and a key left out keeps the default given here.
struct Wave {
  int count = 0;
  float delay = 0;
  void Fields(FieldVisitor& v) {
    v("count", count);
    v("delay", delay);
  }
};

// Carries one field for each kind of value the tests load: numbers, a flag, text, vectors, a
// colour, references and a list of structs.
class Spawner : public Behaviour {
  SAWDASH_COMPONENT(Spawner)
 public:
  int level = 1;
  float speed = 1;
  bool loop = false;
  std::string label;
  Vec3 offset{0, 0, 0};
  Vec4 color{1, 1, 1, 1};
  Ref<GameObject> target;
  Ref<Spawner> peer;
  Ref<GameObject> prefab;
  std::vector<Wave> waves;
  // These strings are the accepted JSON keys. A key that is not visited here is reported as an
  // unknown field, so a new member needs its line too.
  void Fields(FieldVisitor& v) override {
    v("level", level);
    v("speed", speed);
    v("loop", loop);
    v("label", label);
    v("offset", offset);
    v("color", color);
    v("target", target);
    v("peer", peer);
    v("prefab", prefab);
    v("waves", waves);
  }
};
// Makes the type name known to the loader; a name that is not registered is reported as an unknown
// component type.
SAWDASH_REGISTER_COMPONENT(Spawner);

class ContentLoaderTest : public ::testing::Test {
 protected:
  // The fixed file name is what the expected messages start with. Problems go to the fixture's
  // errors, so a test that loads more than once resets them in between.
  GameObject* Load(const std::string& text) {
    return ContentLoader::LoadTemplateText(text, "test.json", &errors);
  }
  Runtime rt;
  ContentErrors errors;
};

TEST_F(ContentLoaderTest, TemplateWithFieldsChildrenAndReferences) {
  GameObject* t = Load(R"({
    "name": "Zombie", "tag": "Enemy", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
    "components": [ { "type": "Spawner", "level": 7, "speed": 2.5, "loop": true, "label": "boss",
                      "offset": [0, 1, 0], "color": "#ff000080",
                      "target": {"ref": "Body/Head"}, "peer": {"ref": "Body"},
                      "waves": [ {"count": 3, "delay": 0.5}, {"count": 1} ] } ],
    "children": [ { "name": "Body", "components": [ {"type": "Spawner"} ],
                    "children": [ {"name": "Head", "active": false} ] } ] })");
  // The first message is read only when there are errors, since indexing the empty list of a good
  // load would be undefined.
  ASSERT_NE(t, nullptr) << (errors.ok() ? "" : errors.messages[0]);
  EXPECT_TRUE(errors.ok());
  EXPECT_EQ(t->tag(), "Enemy");
  EXPECT_EQ(t->layer(), 8);
  EXPECT_FLOAT_EQ(t->transform()->localPosition().z, 3);
  auto* s = t->GetComponent<Spawner>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->level, 7);
  EXPECT_FLOAT_EQ(s->speed, 2.5f);
  EXPECT_TRUE(s->loop);
  EXPECT_EQ(s->label, "boss");
  // The last two hex digits of the colour are its alpha: 0x80 is 128, or about 0.502 of 255.
  EXPECT_NEAR(s->color.w, 128 / 255.0f, 1e-3f);
  // The path runs from the template's root through child names. It may name objects that come
  // after the reference in the text.
  EXPECT_EQ(s->target.get(), t->transform()->Find("Body/Head")->gameObject());
  // The same kind of path gives the component instead of the object when the field is a Ref to a
  // component type.
  EXPECT_EQ(s->peer.get(), t->transform()->Find("Body")->gameObject()->GetComponent<Spawner>());
  ASSERT_EQ(s->waves.size(), 2u);
  EXPECT_EQ(s->waves[0].count, 3);
  // The second wave leaves delay out and keeps its default.
  EXPECT_FLOAT_EQ(s->waves[1].delay, 0);
  EXPECT_FALSE(t->transform()->Find("Body/Head")->gameObject()->activeSelf());
  EXPECT_TRUE(t->IsTemplateTree()) << "templates never wake up";
}

TEST_F(ContentLoaderTest, ErrorsNameTheFileAndTheField) {
  // Pairs a faulty text with the whole message expected for it. The place is a path with indexes
  // from 0, and a fault inside a vector is reported for the vector as a whole. Among the numbers,
  // 1e39 is beyond the float maximum of about 3.4e38, 18446744073709551615 is the largest unsigned
  // 64-bit value, and -2147483649 is one below the smallest 32-bit int.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"name": "A", "components": [{"type": "Spawner", "level": "high"}]})",
       "test.json: components[0].level: expected integer"},
      {R"({"name": "A", "components": [{"type": "Spawner", "lvl": 3}]})",
       "test.json: components[0].lvl: unknown field"},
      {R"({"name": "A", "components": [{"type": "Nope"}]})",
       "test.json: components[0].type: unknown component type \"Nope\""},
      {R"({"name": "A", "layer": 40})", "test.json: layer: expected integer 0..31"},
      {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Spawner", "offset": [1, 2]}]}]})",
       "test.json: children[0].components[0].offset: expected [x, y, z]"},
      {R"({"name": "A", "components": [{"type": "Spawner", "waves": [{"count": 1.5}]}]})",
       "test.json: components[0].waves[0].count: expected integer"},
      // Numbers that JSON holds but the field cannot.
      {R"({"name": "A", "components": [{"type": "Spawner", "speed": 1e39}]})",
       "test.json: components[0].speed: expected number"},
      {R"({"name": "A", "components": [{"type": "Spawner", "level": 18446744073709551615}]})",
       "test.json: components[0].level: expected integer"},
      {R"({"name": "A", "components": [{"type": "Spawner", "level": -2147483649}]})",
       "test.json: components[0].level: expected integer"},
      {R"({"name": "A", "components": [{"type": "Spawner", "offset": [0, 1e39, 0]}]})",
       "test.json: components[0].offset: expected [x, y, z]"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that messages of earlier cases cannot add up.
    ContentErrors errs;
    GameObject* t = ContentLoader::LoadTemplateText(c.text, "test.json", &errs);
    EXPECT_EQ(t, nullptr) << c.text;
    // Matches the count as well as the text: one fault must give one message, with no follow-up
    // errors.
    EXPECT_THAT(errs.messages, ElementsAre(c.message)) << c.text;
  }
  EXPECT_TRUE(rt.templateStore().GetRootGameObjects().empty()) << "a file with errors leaves nothing behind";
}

// A content file can hold any text where a name belongs; a message quotes
// at most 64 characters of it, escaped, so that it stays one readable line.
TEST_F(ContentLoaderTest, MessagesQuoteAtMost64CharactersOfAName) {
  const std::string longName(100000, 'N');
  ContentErrors errs;
  EXPECT_EQ(ContentLoader::LoadTemplateText(
                R"({"name": "A", "components": [{"type": ")" + longName + R"("}, {"type": "Bad\nLine"}]})",
                "test.json", &errs),
            nullptr);
  // Both components are reported, so loading goes on after the first bad type to collect the rest.
  ASSERT_EQ(errs.messages.size(), 2u);
  EXPECT_EQ(errs.messages[0], "test.json: components[0].type: unknown component type \"" +
                                  std::string(64, 'N') + "\"… (100000 bytes)");
  // In the raw string, backslash and n are a JSON escape that parses to a real line break; the
  // message has to turn it back into the two characters. A short name gets no byte count.
  EXPECT_EQ(errs.messages[1], "test.json: components[1].type: unknown component type \"Bad\\nLine\"");
}

// A file naming a template that does not exist still loads, with the
// reference left empty and a warning naming the file and the field: a level
// list with one missing level must not take the whole game down with it.
TEST_F(ContentLoaderTest, AMissingTemplateLeavesItsReferenceEmptyWithAWarning) {
  const std::string text = R"({"name": "A", "components": [
      {"type": "Spawner", "level": 4, "prefab": {"template": "NoSuchTemplate"}, "target": {"ref": ""}}]})";
  GameObject* a = Load(text);
  ASSERT_NE(a, nullptr) << (errors.ok() ? "" : errors.messages[0]);
  // A warning does not count as an error here: ok() stays true although the warnings list has an
  // entry.
  EXPECT_TRUE(errors.ok());
  EXPECT_THAT(errors.warnings, ElementsAre("test.json: components[0].prefab: unknown template "
                                           "\"NoSuchTemplate\"; the reference is left empty"));
  auto* s = a->GetComponent<Spawner>();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->prefab);
  // Fields beside the unresolved reference are still filled in.
  EXPECT_EQ(s->level, 4);
  EXPECT_EQ(s->target.get(), a);

  // Loaded for the game (no one collects the problems): the warning is logged.
  LogCapture log;
  // The null collector sends the same warning to the log, which the capture must already be
  // listening to.
  GameObject* b = ContentLoader::LoadTemplateText(text, "game.json", nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(log.CountContaining("game.json: components[0].prefab: unknown template \"NoSuchTemplate\""), 1);
}

TEST_F(ContentLoaderTest, BrokenReferencesAndSyntaxAreReported) {
  EXPECT_EQ(Load(R"({"name": "A", "components": [{"type": "Spawner", "target": {"ref": "Missing"}}]})"),
            nullptr);
  ASSERT_EQ(errors.messages.size(), 1u);
  // Only the place is matched here, so the wording of the reason can change freely.
  EXPECT_THAT(errors.messages[0], HasSubstr("test.json: components[0].target"));
  errors = {};
  EXPECT_EQ(Load(R"({"name": "A", )"), nullptr);
  ASSERT_EQ(errors.messages.size(), 1u);
  // Text that does not parse has no field to name, so only the file is expected.
  EXPECT_THAT(errors.messages[0], HasSubstr("test.json: "));
  errors = {};
  std::string deep;
  // A hundred levels that are never closed. A parser without a depth limit would complain about
  // the missing end, so the word "nesting" shows that the limit stops it first.
  for (int i = 0; i < 100; ++i) deep += R"({"name": "n", "children": [)";
  EXPECT_EQ(Load(deep), nullptr);
  ASSERT_FALSE(errors.ok());
  EXPECT_THAT(errors.messages[0], HasSubstr("nesting"));
}

TEST_F(ContentLoaderTest, SceneInstancesTemplatesWithOverrides) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "sawdash-content-instances";
  fs::create_directories(root / "templates");
  std::ofstream(root / "templates" / "zombie.json")
      << R"({"name": "zombie", "components": [{"type": "Spawner", "level": 2, "label": "z"}]})";
  // Kept so that the static root can be put back at the end of the test.
  const fs::path previous = ContentLoader::Root();
  ContentLoader::SetRoot(root);
  Scene& scene = rt.activeScene();
  ASSERT_TRUE(ContentLoader::LoadSceneText(R"J({"objects": [
      {"template": "zombie", "name": "Zombie (2)", "position": [1, 0, 20],
       "overrides": {"Spawner": {"level": 9}}},
      {"name": "Level", "components": [{"type": "Spawner", "prefab": {"template": "zombie"}, "target": {"ref": "Zombie (2)"}}]}
    ]})J",
                                           "scene.json", scene, &errors))
      << (errors.ok() ? "" : errors.messages[0]);
  GameObject* z = scene.Find("Zombie (2)");
  ASSERT_NE(z, nullptr);
  // An instance in a scene is a live object, unlike the template it was copied from.
  EXPECT_FALSE(z->IsTemplateTree());
  EXPECT_EQ(z->GetComponent<Spawner>()->level, 9);
  // An override replaces only the fields it names: level goes from 2 to 9, while the label comes
  // from the template.
  EXPECT_EQ(z->GetComponent<Spawner>()->label, "z");
  EXPECT_FLOAT_EQ(z->transform()->position().z, 20);
  auto* level = scene.Find("Level")->GetComponent<Spawner>();
  // In a scene, a reference finds another root object by its instance name, not by the template's
  // name.
  EXPECT_EQ(level->target.get(), z);
  ASSERT_TRUE(level->prefab);
  // A template reference points at the sleeping original, ready to be instantiated; it makes no
  // copy in the scene.
  EXPECT_TRUE(level->prefab->IsTemplateTree());
  ContentLoader::SetRoot(previous);
  fs::remove_all(root);
}

// Counts Awake calls over all instances. The counter is static, so a test must set it to zero
// before it counts.
class AwakeCount : public Behaviour {
  SAWDASH_COMPONENT(AwakeCount)
 public:
  static inline int awakes = 0;
  void Awake() override { ++awakes; }
};
SAWDASH_REGISTER_COMPONENT(AwakeCount);

// A template whose child is an instance of another template: the nested copy
// is part of the store, asleep like the rest, and wakes only in copies.
TEST_F(ContentLoaderTest, NestedTemplateInstancesStayAsleepInTheStore) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "sawdash-content-nested";
  fs::create_directories(root / "templates");
  std::ofstream(root / "templates" / "wheel.json")
      << R"({"name": "wheel", "components": [{"type": "AwakeCount"}]})";
  const fs::path previous = ContentLoader::Root();
  ContentLoader::SetRoot(root);
  AwakeCount::awakes = 0;
  GameObject* cart = Load(R"({"name": "cart", "children": [{"template": "wheel", "name": "Front"}]})");
  // The root and the folder are put back before the first ASSERT, which leaves the test at once
  // when it fails.
  ContentLoader::SetRoot(previous);
  fs::remove_all(root);
  ASSERT_NE(cart, nullptr) << ::testing::PrintToString(errors.messages);
  Transform* front = cart->transform()->Find("Front");
  ASSERT_NE(front, nullptr);
  EXPECT_TRUE(front->gameObject()->IsTemplateTree());
  // Gives a nested copy that was wrongly registered the chance to wake before the counts are
  // checked.
  rt.Frame(1.0f / 60.0f);
  EXPECT_EQ(AwakeCount::awakes, 0);
  EXPECT_EQ(rt.BehaviourCount(), 0u);
  GameObject* copy = Instantiate(cart);
  EXPECT_FALSE(copy->transform()->Find("Front")->gameObject()->IsTemplateTree());
  // Awake has run by the time Instantiate returns, without a frame, and once for the single wheel.
  EXPECT_EQ(AwakeCount::awakes, 1);
}

TEST_F(ContentLoaderTest, BadSceneLeavesTheSceneEmpty) {
  Scene& scene = rt.activeScene();
  EXPECT_FALSE(ContentLoader::LoadSceneText(
      R"({"objects": [{"name": "Fine"}, {"name": "Bad", "components": [{"type": "Spawner", "level": []}]}]})",
      "bad.json", scene, &errors));
  // The first object is valid, yet it must not remain: a scene loads whole or not at all.
  EXPECT_EQ(scene.Find("Fine"), nullptr);
  EXPECT_THAT(errors.messages, ElementsAre("bad.json: objects[1].components[0].level: expected integer"));
}

TEST_F(ContentLoaderTest, BuildListFromAFolderAndValidation) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "sawdash-content-test";
  // Clears what an earlier run may have left, since validation reads the folder and a stray file
  // could add messages.
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  fs::create_directories(root / "templates");
  std::ofstream(root / "build.json") << R"({"scenes": ["Loading", "Broken"]})";
  std::ofstream(root / "scenes" / "Loading.json") << R"({"objects": [{"name": "Screen"}]})";
  std::ofstream(root / "scenes" / "Broken.json") << R"({"objects": [{"name": 5}]})";
  std::ofstream(root / "templates" / "cash.json") << R"({"name": "cash", "scale": "big"})";
  const fs::path previous = ContentLoader::Root();
  ContentLoader::SetRoot(root);
  ContentErrors install;
  // Succeeds although one listed scene is faulty; that fault shows up only in the validation
  // below.
  EXPECT_TRUE(ContentLoader::InstallScenes(rt, &install));
  EXPECT_EQ(rt.BuildList(), (std::vector<std::string>{"Loading", "Broken"}));
  // The number is a position in the build list, so 0 is Loading.
  EXPECT_TRUE(rt.LoadSceneImmediate(0));
  EXPECT_NE(rt.activeScene().Find("Screen"), nullptr);
  ContentErrors all = ContentLoader::ValidateAll();
  ContentLoader::SetRoot(previous);
  fs::remove_all(root);
  // Problems of several files end up in one list, the template's before the scene's.
  ASSERT_EQ(all.messages.size(), 2u) << ::testing::PrintToString(all.messages);
  EXPECT_THAT(all.messages[0], HasSubstr("cash.json: scale: "));
  EXPECT_THAT(all.messages[1], HasSubstr("Broken.json: objects[0].name: expected string"));
}

// The validator reads scene files into a store scene, where root template
// instances are not built: a scene that overrides an instance's fields must
// still validate (it used to dereference the missing instance).
TEST_F(ContentLoaderTest, ValidationOfASceneThatOverridesAnInstance) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "sawdash-content-validate-overrides";
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  fs::create_directories(root / "templates");
  std::ofstream(root / "build.json") << R"({"scenes": ["Game"]})";
  std::ofstream(root / "templates" / "zombie.json")
      << R"({"name": "zombie", "components": [{"type": "Spawner", "level": 2}]})";
  std::ofstream(root / "scenes" / "Game.json") << R"J({"objects": [
      {"name": "Marker"},
      {"template": "zombie", "overrides": {"Spawner": {"level": 9, "target": {"ref": "Marker"}}}}]})J";
  const fs::path previous = ContentLoader::Root();
  ContentLoader::SetRoot(root);
  ContentErrors install;
  EXPECT_TRUE(ContentLoader::InstallScenes(rt, &install));
  // Validation must accept the override and its reference to Marker even though it builds no
  // zombie to apply them to.
  ContentErrors all = ContentLoader::ValidateAll();
  EXPECT_TRUE(all.ok()) << ::testing::PrintToString(all.messages);
  ASSERT_TRUE(rt.LoadSceneImmediate(0));
  ContentLoader::SetRoot(previous);
  fs::remove_all(root);
  // The scene entry gives no name of its own, so the instance is found under the template's name.
  GameObject* z = rt.activeScene().Find("zombie");
  ASSERT_NE(z, nullptr);
  // The real load does build the instance, and there the override of 9 replaces the template's 2.
  EXPECT_EQ(z->GetComponent<Spawner>()->level, 9);
}

}  // namespace
}  // namespace engine::test
