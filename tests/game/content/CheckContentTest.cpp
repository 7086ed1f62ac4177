// `sawdash --check-content` on a copy of the shipped content with one fault
// put in: each fault gives a problem naming its file and field, where the
// game would otherwise meet it only at run time (or never notice it).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the content validator on a private temporary copy of the content, once untouched and once
// for each entry in a table of faults. SetUp copies the folder the loader currently points at, a
// fault's function edits that copy, and Check turns the loader towards it and returns the
// messages. The loader's root is static and outlives a test, so TearDown has to put it back. The
// parameterised test then looks for the expected message and counts how often its place is named.
class CheckContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CTest runs the tests in parallel: each has its own copy.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterised test has a name such as AreReportedWithFileAndField/BrokenMaterials. The
    // slash would turn the copy into a nested folder, so it becomes an underscore.
    for (char& c : name) c = c == '/' ? '_' : c;
    base_ = fs::temp_directory_path() / ("sawdash-check-" + name);
    // A run that was killed never reached TearDown. Its leftovers would make the copy below fail,
    // since fs::copy without an overwrite option reports files that already exist as errors.
    fs::remove_all(base_);
    // Taken before Check first changes the root; it is both the source of the copy and the value
    // TearDown restores.
    previous_ = engine::ContentLoader::Root();
    root_ = base_ / "content";
    fs::create_directories(base_);
    fs::copy(previous_, root_, fs::copy_options::recursive);
  }
  void TearDown() override {
    // The root goes back before the folder is deleted, so the loader is not left pointing at a
    // path that is gone.
    engine::ContentLoader::SetRoot(previous_);
    // With an error code remove_all does not throw, so a failed cleanup cannot turn a passed test
    // into a failed one.
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  // The loader keeps pointing at the copy after this returns; only TearDown moves it back.
  std::vector<std::string> Check() {
    engine::ContentLoader::SetRoot(root_);
    engine::Runtime rt;
    return engine::ContentLoader::ValidateAll().messages;
  }

  // Accepts comments in the file but throws on any other malformed JSON, which fails the test at
  // the edit. Comments are dropped in parsing, so a file written back through Write no longer has
  // them.
  json Read(const fs::path& file) {
    std::ifstream in(root_ / file);
    std::stringstream ss;
    ss << in.rdbuf();
    return json::parse(ss.str(), nullptr, true, /*ignore_comments=*/true);
  }
  void Write(const fs::path& file, const json& j) { WriteText(file, j.dump(1)); }
  // Replaces the whole file, creating its folder if need be. Binary mode keeps the bytes as given,
  // which matters for the fake PNG whose signature contains line-end characters.
  void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file, std::ios::binary | std::ios::trunc) << text;
  }
  void EditLevel(const std::function<void(json&)>& edit) {
    json j = Read("levels/level1.json");
    edit(j);
    Write("levels/level1.json", j);
  }

  fs::path base_, root_, previous_;
};

TEST_F(CheckContentTest, TheUntouchedCopyHasNoProblems) { EXPECT_THAT(Check(), ::testing::IsEmpty()); }

struct Fault {
  const char* name;
  // Takes the base class because CheckContentFaults needs Fault as its parameter type and so can
  // only be declared after it. Level and F cast back down.
  std::function<void(CheckContentTest&)> put;
  const char* problem;  ///< a part of the one expected line
};

// The fault functions are lambdas outside the class hierarchy, so the protected helpers they use
// are made public here.
class CheckContentFaults : public CheckContentTest, public ::testing::WithParamInterface<Fault> {
 public:
  using CheckContentTest::EditLevel;
  using CheckContentTest::Read;
  using CheckContentTest::Write;
  using CheckContentTest::WriteText;
  fs::path Root() const { return root_; }
  fs::path Base() const { return base_; }
};

TEST_P(CheckContentFaults, AreReportedWithFileAndField) {
  GetParam().put(*this);
  const auto problems = Check();
  EXPECT_THAT(problems, ::testing::Contains(::testing::HasSubstr(GetParam().problem)))
      << ::testing::PrintToString(problems);
  // Once: two checks of one fault make a longer list, not a clearer one.
  const std::string problem = GetParam().problem;
  // A message reads "file: field: text". For "content/levels/level1.json: finish: beyond the end
  // of the track" the second separator ends the place at "finish". A message about a whole file,
  // such as the 8 MiB one, has no second separator, and its place is the file name alone.
  const size_t file = problem.find(": ");
  const size_t field = file == std::string::npos ? file : problem.find(": ", file + 2);
  const std::string place = problem.substr(0, field == std::string::npos ? file : field);
  // The separator is added back so that the place must end there: a field whose name merely starts
  // the same way does not count.
  EXPECT_THAT(problems, ::testing::Contains(::testing::HasSubstr(place + ": ")).Times(1))
      << ::testing::PrintToString(problems);
}

// The downcast holds only because the put functions are called from the CheckContentFaults test
// body with *this. A plain CheckContentTest must not be passed.
void Level(CheckContentTest& t, std::function<void(json&)> edit) {
  static_cast<CheckContentFaults&>(t).EditLevel(edit);
}
CheckContentFaults& F(CheckContentTest& t) { return static_cast<CheckContentFaults&>(t); }

// The edits rely on the shipped files already having the entries they index. The non-const
// operator[] of a JSON value creates missing keys and pads short arrays with nulls, so a shortened
// level1.json would bring in faults other than the intended one.
const Fault kFaults[] = {
    {"TrackPointAt1e38", [](auto& t) { Level(t, [](json& j) { j["track"]["points"][1][2] = 1e38; }); },
     "content/levels/level1.json: track.points[1][2]: expected a number between -100000 and 100000"},
    {"PlacementAt1e308", [](auto& t) { Level(t, [](json& j) { j["placements"][0]["distance"] = 1e308; }); },
     "content/levels/level1.json: placements[0].distance: expected a number between"},
    {"PlacementPastTheEnd", [](auto& t) { Level(t, [](json& j) { j["placements"][2]["distance"] = 5000; }); },
     "content/levels/level1.json: placements[2].distance: beyond the end of the track"},
    {"PlacementOffTheRoad", [](auto& t) { Level(t, [](json& j) { j["placements"][1]["side"] = -30; }); },
     "content/levels/level1.json: placements[1].side: -30 is off the road"},
    {"UnknownTemplate",
     [](auto& t) { Level(t, [](json& j) { j["placements"][3]["template"] = "NoSuchThing"; }); },
     "content/levels/level1.json: placements[3].template: unknown template \"NoSuchThing\""},
    {"TemplateOutsideTheFolder",
     [](auto& t) { Level(t, [](json& j) { j["placements"][0]["template"] = "../build"; }); },
     "content/levels/level1.json: placements[0].template: \"../build\" is not a template name"},
    {"FinishPastTheEnd", [](auto& t) { Level(t, [](json& j) { j["finish"] = 9000; }); },
     "content/levels/level1.json: finish: beyond the end of the track"},
    {"RoadWiderThanAnyScene", [](auto& t) { Level(t, [](json& j) { j["track"]["width"] = 1e30; }); },
     "content/levels/level1.json: track.width: expected a number between"},
    {"LevelPathLeavesTheContent",
     [](auto& t) {
       // From content/levels/ two steps up is the folder that holds the content, so this path ends
       // outside it.
       json j = F(t).Read("templates/Level1.json");
       j["components"][0]["level"] = "../../outside";
       F(t).Write("templates/Level1.json", j);
     },
     "content/templates/Level1.json: components[0].level: the level \"../../outside\" leaves "
     "content/levels/"},
    {"LevelFileMissing",
     [](auto& t) {
       json j = F(t).Read("templates/Level2.json");
       j["components"][0]["level"] = "level99";
       F(t).Write("templates/Level2.json", j);
     },
     "content/templates/Level2.json: components[0].level: no level file \"level99.json\""},
    {"LevelFileLinkedFromOutside",
     [](auto& t) {
       // The target is a valid level, so its location is the only thing wrong with it. It sits
       // beside the content folder but still under the base folder, which TearDown removes.
       fs::copy_file(F(t).Root() / "levels/level1.json", F(t).Base() / "elsewhere.json");
       fs::create_symlink(F(t).Base() / "elsewhere.json", F(t).Root() / "levels/linked.json");
     },
     "content/levels/linked.json: the file lies outside the content folder"},
    {"LevelListNamesAMissingTemplate",
     [](auto& t) {
       json j = F(t).Read("templates/LevelManagerData.json");
       // A braced list of pairs that start with a string becomes a JSON object, here one with the
       // key "template".
       j["components"][0]["levelTemplates"][1] = {{"template", "Level99"}};
       F(t).Write("templates/LevelManagerData.json", j);
     },
     "content/templates/LevelManagerData.json: components[0].levelTemplates[1]: unknown template "
     "\"Level99\"; the reference is left empty"},
    {"BrokenMaterials", [](auto& t) { F(t).WriteText("materials.json", "{\"Road\": {\"color\": "); },
     "content/materials.json: expected a JSON object of materials by name"},
    {"HugeMaterials",
     [](auto& t) { fs::resize_file(F(t).Root() / "materials.json", 200ull << 20); },  // sparse: no disk used
     "content/materials.json: the file is larger than 8 MiB"},
    {"MaterialScaleOutOfRange",
     [](auto& t) {
       json j = F(t).Read("materials.json");
       // Two plain numbers in braces become a JSON array. Only the first is out of range, yet the
       // problem names the pair as a whole.
       j["Road"]["textureScale"] = {1e308, 20};
       F(t).Write("materials.json", j);
     },
     "content/materials.json: Road.textureScale: expected [x, y]"},
    {"MaterialTextureUnknown",
     [](auto& t) {
       json j = F(t).Read("materials.json");
       j["Road2"]["texture"] = "../../Road";
       F(t).Write("materials.json", j);
     },
     "content/materials.json: Road2.texture: unknown texture \"../../Road\""},
    {"BrokenAnimator", [](auto& t) { F(t).WriteText("animators/Runner.json", "{\"states\": 3}"); },
     "content/animators/Runner.json: "},
    {"BrokenTexture", [](auto& t) { F(t).WriteText("textures/Grass.png", "\x89PNG\r\n\x1a\nnot really"); },
     "content/textures/Grass.png: not a readable PNG image"},
    {"SceneNameLeavesTheContent",
     [](auto& t) {
       F(t).WriteText("build.json", R"({"scenes": ["Loading", "../content/scenes/Gameplay"]})");
     },
     "content/build.json: scenes[1]: \"../content/scenes/Gameplay\" is not a scene name"},
};

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CheckContentFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& i) { return std::string(i.param.name); });

}  // namespace
