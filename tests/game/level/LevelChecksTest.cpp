// Gates written from their values (GateRule and the builder), and the content
// check of level files (LevelChecks): one bad level file per kind of fault in
// tests/game/level/bad/, each rejected with one message naming the file and
// the field, and the shipped levels passing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldText.h"
#include "game/framework/ReferenceManager.h"
#include "game/level/GateRule.h"
#include "game/level/LevelBuilder.h"
#include "game/level/LevelChecks.h"
#include "game/level/LevelLayout.h"
#include "game/world/Gate.h"

namespace {

namespace fs = std::filesystem;

// ---- GateRule ----

TEST(GateRuleTest, ReadsEveryOperationAndWritesItsLabel) {
  // The label column is the normalised form and not an echo of the text: "X3" and "*4" must come
  // back as "x3" and "x4". The last column is about gain, not about the operation: x2 is positive,
  // while x1, which changes no count, is not.
  struct Case {
    const char* text;
    GateOperation op;
    int value;
    const char* label;
    bool positive;
  };
  // The two literals holding hex escapes are split before their digit because a hex escape takes
  // in every hex digit that follows it; written in one piece, the 2 would become part of the
  // escape.
  const Case cases[] = {
      {"+5", GateOperation::plus, 5, "+5", true},
      {"-8", GateOperation::minus, 8, "-8", false},
      {"x2", GateOperation::multiply, 2, "x2", true},
      {"X3", GateOperation::multiply, 3, "x3", true},
      {"*4", GateOperation::multiply, 4, "x4", true},
      {"\xC3\x97"
       "2",
       GateOperation::multiply, 2, "x2", true},
      {"x1", GateOperation::multiply, 1, "x1", false},
      {"/3", GateOperation::divide, 3, "/3", false},
      {"\xC3\xB7"
       "2",
       GateOperation::divide, 2, "/2", false},
      {"+1000", GateOperation::plus, 1000, "+1000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GateRule rule;
    std::string problem;
    // A text that fails to parse ends the whole test here, since the checks below would then read
    // a rule that was never filled in.
    ASSERT_TRUE(GateRule::Parse(c.text, rule, problem)) << problem;
    EXPECT_EQ(rule.operation, c.op);
    EXPECT_EQ(rule.value, c.value);
    EXPECT_EQ(rule.Label(), c.label);
    EXPECT_EQ(rule.Positive(), c.positive);
  }
}

TEST(GateRuleTest, RejectsWhatNoGateCanBe) {
  // Three answers are told apart. Division by 0 has its own message, a well-formed text with a
  // value outside 1 to 1000 gets the range message, and all else gets the list of accepted forms.
  // The eleven-digit number is too large for a 32-bit int and belongs to the last kind, not to the
  // range one.
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"/0", "\"/0\": divide by 0"},
      {"", "\"\": expected +N, -N, xN or /N"},
      {"5", "\"5\": expected +N, -N, xN or /N"},
      {"+", "\"+\": expected +N, -N, xN or /N"},
      {"x2.5", "\"x2.5\": expected +N, -N, xN or /N"},
      {"--3", "\"--3\": expected +N, -N, xN or /N"},
      {"+ 3", "\"+ 3\": expected +N, -N, xN or /N"},
      {"%2", "\"%2\": expected +N, -N, xN or /N"},
      {"+0", "\"+0\": the value must be from 1 to 1000"},
      {"x0", "\"x0\": the value must be from 1 to 1000"},
      {"-1001", "\"-1001\": the value must be from 1 to 1000"},
      {"+99999999999", "\"+99999999999\": expected +N, -N, xN or /N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GateRule rule;
    // No case contains 77, so a value written by Parse before it rejects the text would show in
    // the last check of the loop.
    rule.value = 77;
    std::string problem;
    EXPECT_FALSE(GateRule::Parse(c.text, rule, problem));
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(rule.value, 77) << "a rejected text leaves the rule alone";
  }
}

// ---- the builder writes gates from their values ----

class GateBuildTest : public ::testing::Test {
 protected:
  // The manager object is made before a test can call Build, and it lives in the same runtime as
  // the levels built later. The members declared further down are already constructed when this
  // body runs.
  GateBuildTest() { rt.CreateObject("Refs", nullptr)->AddComponent<ReferenceManager>(); }
  // The gates argument is pasted into the JSON as it stands, so the caller supplies the brackets
  // and quotes. That lets a case pass something that is not a list at all, such as a bare "x2".
  LevelBuilder* Build(const std::string& gates) {
    const std::string text = R"({"track": {"points": [[0, 0, 0], [0, 0, 100]]}, "finish": 90,
        "placements": [{"distance": 40, "template": "GatePair", "gates": )" +
                             gates + "}]}";
    LevelLayout layout;
    std::vector<std::string> errors;
    // Parsing has to succeed even for unusable gates, because those are reported by the builder
    // and not by the parser. The message after << is evaluated only on failure, so front() is not
    // called on the empty list of a good parse.
    EXPECT_TRUE(LevelLayout::Parse(text, "test.json", layout, errors)) << errors.front();
    // Each call adds one more "Level" object to the same scene and removes none, so a test that
    // loops over cases must look gates up through the builder it got back and not by searching the
    // scene.
    LevelBuilder* b = rt.CreateObject("Level", nullptr)->AddComponent<LevelBuilder>();
    b->Build(layout);
    return b;
  }
  // The layout has a single placement, so index 0 is the gate pair; at() throws, and so fails the
  // test, if the builder placed nothing.
  static Gate* GateOf(LevelBuilder* b, const char* name) {
    return b->Placed().at(0)->transform()->Find(name)->GetComponent<Gate>();
  }
  engine::Runtime rt;
  engine::LogCapture log;
};

TEST_F(GateBuildTest, ValuesLabelsAndColoursComeFromTheGates) {
  // The two cases mirror each other: the gaining gate is on the left in the first and on the right
  // in the second. A builder that tied the colour to the side instead of the value would fail one
  // of them.
  struct Case {
    const char* gates;
    GateOperation leftOp, rightOp;
    int leftValue, rightValue;
    const char* leftLabel;
    const char* rightLabel;
    const char* leftMaterial;
    const char* rightMaterial;
  };
  const Case cases[] = {
      {R"(["x2", "-6"])", GateOperation::multiply, GateOperation::minus, 2, 6, "x2", "-6", "GatePositive",
       "GateNegative"},
      {R"(["/3", "+12"])", GateOperation::divide, GateOperation::plus, 3, 12, "/3", "+12", "GateNegative",
       "GatePositive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gates);
    LevelBuilder* b = Build(c.gates);
    EXPECT_TRUE(b->Errors().empty()) << b->Errors().front();
    Gate* left = GateOf(b, "GateLeft");
    Gate* right = GateOf(b, "GateRight");
    EXPECT_EQ(left->gateOperation, c.leftOp);
    EXPECT_EQ(left->gateValue, c.leftValue);
    EXPECT_EQ(right->gateOperation, c.rightOp);
    EXPECT_EQ(right->gateValue, c.rightValue);
    EXPECT_EQ(left->gateTexts.at(0)->text(), c.leftLabel);
    EXPECT_EQ(right->gateTexts.at(0)->text(), c.rightLabel);
    // The expected material is fetched by name from the library, so the gate has to use the shared
    // entry itself.
    EXPECT_EQ(left->gateRenderer->sharedMaterial(), engine::MaterialLibrary::Get(c.leftMaterial));
    EXPECT_EQ(right->gateRenderer->sharedMaterial(), engine::MaterialLibrary::Get(c.rightMaterial));
    // What the label promises is what passing does.
    EXPECT_EQ(left->UseGate(6), Gate::Apply(c.leftOp, 6, c.leftValue));
  }
}

// A fault in the gates does not stop the build: the pair is still placed, one error is recorded,
// and the right gate can still be looked up and read.
TEST_F(GateBuildTest, UnusableGatesKeepTheTemplatesGateAndAreNamed) {
  struct Case {
    const char* gates;
    const char* error;
  };
  // The path in a message goes as deep as the fault. A single bad gate is named by its index
  // counted from 0, so "/0" in second place is gates[1], while a wrong count or a value that is no
  // list stops at "gates".
  const Case cases[] = {
      {R"(["+4", "/0"])", "test.json: placements[0].gates[1]: \"/0\": divide by 0"},
      {R"(["x2"])", "test.json: placements[0].gates: 1 gate(s) given; \"GatePair\" has 2"},
      {R"("x2")", "test.json: placements[0].gates: expected a list of gates such as [\"x2\", \"-6\"]"},
      {R"(["x2", 3])", "test.json: placements[0].gates[1]: expected a text such as \"x2\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gates);
    LevelBuilder* b = Build(c.gates);
    // This has to be an ASSERT, because the next line reads element 0.
    ASSERT_EQ(b->Errors().size(), 1u);
    EXPECT_EQ(b->Errors()[0], c.error);
    // The right gate as the template has it: x2, labelled so.
    Gate* right = GateOf(b, "GateRight");
    // The label is rebuilt from the gate's operation and value and compared with the text on show,
    // so a build that changed only one of the two would be caught.
    EXPECT_EQ(GateRule::Label(right->gateOperation, right->gateValue), right->gateTexts.at(0)->text());
  }
}

// ---- the content check: one bad level file per fault ----

fs::path BadLevels() { return engine::ContentLoader::Root().parent_path() / "tests/game/level/bad"; }

// A file that cannot be opened gives an empty string and no error of its own; CheckFile turns that
// into a failure.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs both stages on one bad file. Parse must accept it, as these faults lie in what the level
// says and not in its form, and then Check adds its findings to the same list. The result of Check
// is not used, because the caller judges the messages.
std::vector<std::string> CheckFile(const std::string& name) {
  LevelLayout layout;
  std::vector<std::string> errors;
  const std::string text = ReadFile(BadLevels() / (name + ".json"));
  EXPECT_FALSE(text.empty()) << name;
  EXPECT_TRUE(LevelLayout::Parse(text, name + ".json", layout, errors)) << errors.front();
  LevelChecks::Check(layout, errors);
  return errors;
}

TEST(LevelChecksTest, EachBadLevelFileIsRejectedWithItsFault) {
  engine::Runtime rt;
  engine::LogCapture log;
  struct Case {
    const char* file;
    const char* message;
  };
  // Messages are compared whole, so a change of wording has to be made here too. Division by 0 has
  // two files because it can enter in two ways, each with its own message: through the "gates"
  // list, which names gates[1], and through an override, which names the gate object.
  const Case cases[] = {
      {"gate-label-disagrees",
       "gate-label-disagrees.json: placements[0]: the gate \"GateLeft\" reads \"+9\" but does +5: its label "
       "and "
       "value disagree"},
      {"gate-overridden-beside-gates",
       "gate-overridden-beside-gates.json: placements[0].overrides.GateRight:Gate: the gate's value and "
       "label come "
       "from \"gates\"; leave them out here"},
      {"gate-divide-by-zero", "gate-divide-by-zero.json: placements[0].gates[1]: \"/0\": divide by 0"},
      {"gate-divide-by-zero-override",
       "gate-divide-by-zero-override.json: placements[0]: the gate \"GateRight\" divides by 0"},
      {"no-finish",
       "no-finish.json: finish: missing; a level ends at its finish line (its distance along the track)"},
      {"finish-over-gap",
       "finish-over-gap.json: finish: the finish line at 96 stands over a gap in the road"},
      {"placement-off-road",
       "placement-off-road.json: placements[0].side: -5.5 is off the road (its half width is 4.5)"},
      {"placement-over-gap",
       "placement-over-gap.json: placements[1].distance: 56 stands over a gap in the road"},
      {"placement-inside-another",
       "placement-inside-another.json: placements[1]: \"ChainsawPickup\" stands inside placements[0] "
       "(\"DamageZone\" at 40)"},
  };
  // Together with the loop below, this ties files and cases one to one: a file without a case
  // upsets the count, and a case without a file fails in CheckFile because its text is empty.
  size_t files = 0;
  for (auto& e : fs::directory_iterator(BadLevels()))
    if (e.path().extension() == ".json") ++files;
  EXPECT_EQ(files, std::size(cases)) << "every bad file has its case";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto errors = CheckFile(c.file);
    // Exactly one message is wanted, so a fault that sets off a second complaint fails as well.
    // The conditional keeps errors[0] from being read when the list is empty; otherwise the first
    // and last messages are shown.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "no problem found" : errors[0] + " / " + errors.back());
    EXPECT_EQ(errors[0], c.message);
  }
}

TEST(LevelChecksTest, AGoodLevelPassesAndTheCheckLeavesNothingBehind) {
  engine::Runtime rt;
  engine::LogCapture log;
  LevelLayout layout;
  std::vector<std::string> errors;
  // The road has a gap from 50 to 62, and the placements at 30, 70 and 80 and the finish at 100
  // all stand clear of it. Two pairs share a distance but not a side, 0 and 3 at 30, and -2 and 2
  // at 80, so sharing a distance alone must not count as standing inside another.
  ASSERT_TRUE(
      LevelLayout::Parse(R"({"track": {"points": [[0, 0, 0], [0, 0, 120]], "ground": [[0, 50], [62, 120]]},
      "finish": 100, "placements": [
        {"distance": 30, "template": "JumpPad"},
        {"distance": 30, "side": 3, "template": "ChainsawPickup"},
        {"distance": 70, "template": "GatePair", "gates": ["x2", "-6"]},
        {"distance": 80, "side": -2, "template": "DamageZone"},
        {"distance": 80, "side": 2, "template": "Cash"}]})",
                         "good.json", layout, errors));
  EXPECT_TRUE(LevelChecks::Check(layout, errors)) << errors.front();
  // The templates it loaded stay in the store; the level it built for the check does not.
  const size_t stored = rt.templateStore().GetRootGameObjects().size();
  EXPECT_TRUE(LevelChecks::Check(layout, errors)) << errors.front();
  EXPECT_EQ(rt.templateStore().GetRootGameObjects().size(), stored);
  EXPECT_EQ(rt.activeScene().GetRootGameObjects().size(), 0u) << "nothing was built in the scene";
  EXPECT_EQ(log.CountContaining("ReferenceManager"), 0)
      << "a check builds for no runner and says nothing of it";
}

TEST(LevelChecksTest, CheckContentRunsItOnEveryLevelFile) {
  const fs::path copy = fs::temp_directory_path() / "sawdash-level-checks-content";
  // Clears what an interrupted run may have left, since fs::copy reports an error when a target
  // file already exists.
  fs::remove_all(copy);
  fs::copy(engine::ContentLoader::Root(), copy, fs::copy_options::recursive);
  // This must come before SetRoot(copy): BadLevels() is worked out from the current content root
  // and would otherwise point beside the temporary copy.
  fs::copy_file(BadLevels() / "no-finish.json", copy / "levels" / "zz-bad.json");
  const fs::path before = engine::ContentLoader::Root();
  engine::ContentLoader::SetRoot(copy);
  {
    // The inner scope ends the runtime before the old root is put back and the copied files are
    // deleted, so it lives entirely on the copy.
    engine::Runtime rt;
    engine::LogCapture log;
    const engine::ContentErrors errors = engine::ContentLoader::ValidateAll();
    // Each matching message adds 1, so the total also shows that the file was not reported twice.
    // Messages about other files are ignored here.
    int found = 0;
    for (const std::string& m : errors.messages)
      found += m.find("zz-bad.json: finish: missing") != std::string::npos;
    EXPECT_EQ(found, 1);
  }
  engine::ContentLoader::SetRoot(before);
  fs::remove_all(copy);
}

TEST(LevelChecksTest, TheShippedLevelsPass) {
  engine::Runtime rt;
  engine::LogCapture log;
  const auto names = LevelLayout::AllNames();
  // Without this, an empty list of names would skip the loop and the test would pass having
  // checked nothing.
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    LevelLayout layout;
    std::vector<std::string> errors;
    // A level that does not load ends the test, while one that fails the check below is reported
    // and the loop goes on to the next.
    ASSERT_TRUE(LevelLayout::Load(name, layout, errors)) << errors.front();
    EXPECT_TRUE(LevelChecks::Check(layout, errors)) << errors.front();
  }
}

}  // namespace
