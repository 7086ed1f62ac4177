// Level files: reading them (with every problem named by file and field and
// a safe fallback), building them along the track, the road and its ground,
// and the shipped levels themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/spline/SplinePath.h"
#include "game/framework/LevelManagerData.h"
#include "game/framework/ReferenceManager.h"
#include "game/level/LevelBuilder.h"
#include "game/level/LevelLayout.h"
#include "game/level/TrackRoad.h"
#include "game/player/FinishManager.h"
#include "game/world/EnemyController.h"
#include "game/world/Gate.h"
#include "game/world/Jumper.h"

namespace {

using engine::Vec3;

// A straight 100-unit track along +z whose two ground stretches leave a gap from 40 to 60. The
// layout test and two build tests share it and check its numbers directly, so changing a value
// here means changing their expectations too.
const char* kGood = R"({
  "name": "Test",
  "track": {"points": [[0, 0, 0], [0, 0, 100]], "width": 8, "ground": [[0, 40], [60, 100]]},
  "finish": 90,
  "placements": [
    {"distance": 20, "side": -2, "yaw": 180, "template": "ZombieTrack",
     "overrides": {"Zombie:EnemyController": {"level": 7}}},
    {"distance": 50, "template": "GatePair", "overrides": {"GateRight:Gate": {"gateValue": 3, "gateOperation": 3}}}
  ]})";

// One faulty level text with the problem it must produce. A null message means only the
// "test.json: " prefix is checked, not the wording after it.
struct BadCase {
  const char* name;
  const char* text;
  const char* message;  ///< what the one problem reads, after "test.json: "
};

// Covers the fields that are given and one that is left out: the second placement has no "side"
// and must read as 0, the middle of the road.
TEST(LevelLayoutTest, ReadsTrackFinishAndPlacements) {
  LevelLayout layout;
  std::vector<std::string> errors;
  // The streamed errors.front() is evaluated only when the assertion fails, so the empty list of a
  // successful parse is never touched.
  ASSERT_TRUE(LevelLayout::Parse(kGood, "test.json", layout, errors)) << errors.front();
  EXPECT_EQ(layout.name, "Test");
  ASSERT_EQ(layout.points.size(), 2u);
  EXPECT_FLOAT_EQ(layout.width, 8.0f);
  ASSERT_EQ(layout.ground.size(), 2u);
  EXPECT_EQ(layout.ground[1], engine::Vec2(60, 100));
  EXPECT_FLOAT_EQ(layout.finish, 90.0f);
  ASSERT_EQ(layout.placements.size(), 2u);
  EXPECT_EQ(layout.placements[0].templateName, "ZombieTrack");
  EXPECT_FLOAT_EQ(layout.placements[0].side, -2.0f);
  EXPECT_FLOAT_EQ(layout.placements[0].yaw, 180.0f);
  EXPECT_FLOAT_EQ(layout.placements[1].side, 0.0f);
  // Override keys have the form child:component, and parsing keeps them as written. Finding the
  // child and the component is left to the builder.
  EXPECT_TRUE(layout.placements[1].overrides.contains("GateRight:Gate"));
}

TEST(LevelLayoutTest, ProblemsNameTheFileAndTheField) {
  // Indexes in the expected messages count from 0, so "track.points[1][1]" is the y of the second
  // point. The huge values are valid JSON numbers that must be stopped by the range check; 1e308
  // would not even fit in a float.
  const BadCase cases[] = {
      {"not json", "{", nullptr},
      {"not an object", "[]", "expected an object at the top"},
      {"no track", R"({"placements": []})", "track: missing"},
      {"one point", R"({"track": {"points": [[0, 0, 0]]}})",
       "track.points: a track needs at least two points"},
      {"bad point", R"({"track": {"points": [[0, 0, 0], [0, "x", 5]]}})",
       "track.points[1][1]: expected a number"},
      {"bad width", R"({"track": {"points": [[0, 0, 0], [0, 0, 5]], "width": -1}})",
       "track.width: expected a width above 0.5"},
      {"wide road", R"({"track": {"points": [[0, 0, 0], [0, 0, 5]], "width": 250}})",
       "track.width: expected a width of at most 100"},
      {"point far away", R"({"track": {"points": [[0, 0, 0], [0, 0, 1e38]]}})",
       "track.points[1][2]: expected a number between -100000 and 100000"},
      {"placement far away",
       R"({"track": {"points": [[0, 0, 0], [0, 0, 5]]}, "placements": [{"distance": 1e308, "template": "Crate"}]})",
       "placements[0].distance: expected a number between -100000 and 100000"},
      {"backward stretch", R"({"track": {"points": [[0, 0, 0], [0, 0, 5]], "ground": [[4, 2]]}})",
       "track.ground[0]: a stretch must end after it starts"},
      {"unknown key", R"({"track": {"points": [[0, 0, 0], [0, 0, 5]]}, "speed": 3})", "speed: unknown field"},
      {"no distance",
       R"({"track": {"points": [[0, 0, 0], [0, 0, 5]]}, "placements": [{"template": "Crate"}]})",
       "placements[0].distance: missing"},
      {"text distance",
       R"({"track": {"points": [[0, 0, 0], [0, 0, 5]]}, "placements": [{"distance": "far", "template": "Crate"}]})",
       "placements[0].distance: expected a number"},
      {"negative distance",
       R"({"track": {"points": [[0, 0, 0], [0, 0, 5]]}, "placements": [{"distance": -3, "template": "Crate"}]})",
       "placements[0].distance: expected a distance of 0 or more"},
      {"no template", R"({"track": {"points": [[0, 0, 0], [0, 0, 5]]}, "placements": [{"distance": 3}]})",
       "placements[0].template: expected a template name"},
      {"bad side",
       R"({"track": {"points": [[0, 0, 0], [0, 0, 5]]}, "placements": [{"distance": 3, "template": "Crate", "side": true}]})",
       "placements[0].side: expected a number"},
      {"typo in a placement",
       R"({"track": {"points": [[0, 0, 0], [0, 0, 5]]}, "placements": [{"distance": 3, "template": "Crate", "sid": 1}]})",
       "placements[0].sid: unknown field"},
  };
  // Layout and errors are new for each case, so neither a message nor a fallback track can carry
  // over from the case before.
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    LevelLayout layout;
    std::vector<std::string> errors;
    EXPECT_FALSE(LevelLayout::Parse(c.text, "test.json", layout, errors));
    // This must stop the test, since the next lines read errors[0].
    ASSERT_FALSE(errors.empty());
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the text
    // starts with the prefix.
    EXPECT_EQ(errors[0].rfind("test.json: ", 0), 0u) << errors[0];
    if (c.message) {
      EXPECT_EQ(errors[0], std::string("test.json: ") + c.message);
    }
    // Whatever went wrong, there is a track to run on.
    EXPECT_GE(layout.points.size(), 2u);
  }
}

// A failed load still leaves a usable layout: two points kFallbackLength apart, with exactly one
// error that names the path tried.
TEST(LevelLayoutTest, AMissingFileFallsBackToAStraightRoad) {
  engine::Runtime rt;
  LevelLayout layout;
  std::vector<std::string> errors;
  EXPECT_FALSE(LevelLayout::Load("no-such-level", layout, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("levels/no-such-level.json: cannot read the level file"), std::string::npos)
      << errors[0];
  ASSERT_EQ(layout.points.size(), 2u);
  EXPECT_FLOAT_EQ(glm::distance(layout.points[0], layout.points[1]), LevelLayout::kFallbackLength);
  // A name with a parent-folder step must give false as well. Layout and errors are reused from
  // the first load, so only the return value is checked here.
  EXPECT_FALSE(LevelLayout::Load("../secrets", layout, errors));
}

// Builds a level from JSON text in a runtime of its own. The tests call Build first and then
// inspect the builder member; refs shows what the builder registered with the ReferenceManager.
class LevelBuildTest : public ::testing::Test {
 protected:
  // The ReferenceManager has to exist before a level is built, because the first test expects the
  // build to store its track there.
  LevelBuildTest() { refs = rt.CreateObject("Refs", nullptr)->AddComponent<ReferenceManager>(); }
  // Parses, builds and runs one frame. Parse errors are reported without stopping, so the problems
  // a test later reads from builder->Errors() are those of the build step. A second call would
  // point builder at a new level object.
  LevelBuilder* Build(const char* text) {
    LevelLayout layout;
    std::vector<std::string> errors;
    // The name given here stays with the layout: the builder's own errors start with "test.json: "
    // too.
    LevelLayout::Parse(text, "test.json", layout, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    builder = rt.CreateObject("Level", nullptr)->AddComponent<LevelBuilder>();
    builder->Build(layout);
    rt.Frame(0.02f);
    return builder;
  }
  engine::Runtime rt;
  engine::LogCapture log;
  ReferenceManager* refs = nullptr;
  LevelBuilder* builder = nullptr;
};

// Follows kGood from text to scene: positions along the track, override values on the components,
// the registered track and the finish trigger.
TEST_F(LevelBuildTest, PlacementsStandAlongTheTrackWithTheirOverrides) {
  Build(kGood);
  EXPECT_TRUE(builder->Errors().empty()) << builder->Errors().front();
  EXPECT_EQ(refs->trackSplinePath.get(), builder->Track());
  EXPECT_FLOAT_EQ(builder->FinishDistance(), 90.0f);
  engine::Transform* placements = builder->transform()->Find(LevelBuilder::kPlacementsName);
  ASSERT_NE(placements, nullptr);
  ASSERT_EQ(placements->childCount(), 2);
  // Children stand in the order of the placements, so child 0 is the zombie and child 1 the gate
  // pair.
  engine::Transform* zombie = placements->GetChild(0);
  // 20 along the track (+z), 2 to the left (-x), turned to face back along it.
  EXPECT_NEAR(glm::distance(zombie->position(), Vec3(-2, 0, 20)), 0.0f, 1e-3f);
  // Both vectors have length 1, so a dot product of 1 means the same direction. A yaw of 180 turns
  // the track's +z into -z.
  EXPECT_NEAR(glm::dot(zombie->forward(), Vec3(0, 0, -1)), 1.0f, 1e-4f);
  auto* enemy = zombie->GetComponentInChildren<EnemyController>();
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(enemy->level, 7);
  Gate* right = placements->GetChild(1)->Find("GateRight")->GetComponent<Gate>();
  EXPECT_EQ(right->gateValue, 3);
  // The file gives the operation as the number 3, which must arrive as divide; reordering the enum
  // would change what level files mean.
  EXPECT_EQ(right->gateOperation, GateOperation::divide);
  // The finish line: a trigger tagged "Finish" across the road.
  engine::Transform* finish = builder->transform()->Find(LevelBuilder::kFinishName);
  ASSERT_NE(finish, nullptr);
  EXPECT_TRUE(finish->gameObject()->CompareTag("Finish"));
  EXPECT_NEAR(finish->position().z, 90.0f, 1e-3f);
  EXPECT_TRUE(finish->GetComponent<engine::BoxCollider>()->isTrigger());
}

// Probes the ground with short downward rays from one unit above the road. In kGood the stretches
// are 0 to 40 and 60 to 100, so z 39 and 61 test just inside the edges and 45 and 55 test the gap.
TEST_F(LevelBuildTest, GroundLiesUnderTheRoadAndNotInTheGaps) {
  Build(kGood);
  const int mask = engine::Physics::LayerBit(TrackRoad::kGroundLayer);
  // The rays below ask the physics world directly, so object positions are brought up to date
  // there first.
  engine::Physics::SyncTransforms();
  for (float z : {5.0f, 39.0f, 61.0f, 99.0f})
    EXPECT_TRUE(engine::Physics::Raycast(Vec3(0, 1, z), Vec3(0, -1, 0), 3.0f, mask)) << z;
  for (float z : {45.0f, 55.0f})
    EXPECT_FALSE(engine::Physics::Raycast(Vec3(0, 1, z), Vec3(0, -1, 0), 3.0f, mask)) << z;
  // The edges of the road: ground up to the half width, none beyond.
  EXPECT_TRUE(engine::Physics::Raycast(Vec3(3.9f, 1, 20), Vec3(0, -1, 0), 3.0f, mask));
  // The width is 8, so the road reaches 4 to either side: x 3.9 must hit and 4.3 must miss.
  EXPECT_FALSE(engine::Physics::Raycast(Vec3(4.3f, 1, 20), Vec3(0, -1, 0), 3.0f, mask));
  // No other layer sees the ground.
  EXPECT_FALSE(engine::Physics::Raycast(Vec3(0, 1, 20), Vec3(0, -1, 0), 3.0f, engine::Physics::LayerBit(8)));
  // HasGroundAt takes a distance along the track and must agree with the rays: 30 lies in the
  // first stretch, 50 in the gap.
  TrackRoad* road = builder->Track()->GetComponent<TrackRoad>();
  EXPECT_TRUE(road->HasGroundAt(30));
  EXPECT_FALSE(road->HasGroundAt(50));
}

// These five faults pass parsing and show up only when the builder looks up templates, children
// and components and knows the track's length.
TEST_F(LevelBuildTest, BadPlacementsAreLeftOutAndNamed) {
  Build(R"({"track": {"points": [[0, 0, 0], [0, 0, 50]]}, "placements": [
      {"distance": 10, "template": "NoSuchThing"},
      {"distance": 12, "template": "Crate", "overrides": {"Crate:NoSuchComponent": {"x": 1}}},
      {"distance": 14, "template": "GatePair", "overrides": {"GateLeft:Gate": {"gateValue": "many"}}},
      {"distance": 16, "template": "GatePair", "overrides": {"Nowhere:Gate": {"gateValue": 1}}},
      {"distance": 80, "template": "Crate"}]})");
  const auto& e = builder->Errors();
  // One error per placement, in file order, which is what lets the checks below go by index. It
  // must stop the test if the count differs, or they would read past the end.
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0], "test.json: placements[0].template: unknown template \"NoSuchThing\"");
  EXPECT_NE(e[1].find("test.json: placements[1].overrides.Crate:NoSuchComponent"), std::string::npos) << e[1];
  EXPECT_EQ(e[2].rfind("test.json: placements[2].overrides.GateLeft:Gate.gateValue: ", 0), 0u) << e[2];
  EXPECT_EQ(e[3], "test.json: placements[3].overrides.Nowhere:Gate: no child \"Nowhere\"");
  // The track is 50 long, so 80 lies beyond it. The crate is still built and is one of the four
  // children counted below; a bad override does not remove its object either.
  EXPECT_EQ(e[4].rfind("test.json: placements[4].distance: beyond the end of the track", 0), 0u) << e[4];
  // The others still stand (the unknown template alone is missing).
  EXPECT_EQ(builder->transform()->Find(LevelBuilder::kPlacementsName)->childCount(), 4);
}

// Without a "finish" field the line goes kFinishFromEnd before the end of the track, measured here
// from a length of 60.
TEST_F(LevelBuildTest, AnUnplacedFinishStandsBeforeTheEnd) {
  Build(R"({"track": {"points": [[0, 0, 0], [0, 0, 60]]}})");
  EXPECT_NEAR(builder->FinishDistance(), 60.0f - LevelBuilder::kFinishFromEnd, 1e-3f);
}

// ---- the shipped levels ----

TEST(ShippedLevelsTest, EveryLevelFileBuildsWithoutProblems) {
  const auto names = LevelLayout::AllNames();
  ASSERT_GE(names.size(), 3u);
  // Every file gets a new runtime, so objects and errors of one level cannot affect the next.
  // Unlike the fixture, no ReferenceManager is created here.
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    engine::Runtime rt;
    engine::LogCapture log;
    LevelBuilder* b = rt.CreateObject("Level", nullptr)->AddComponent<LevelBuilder>();
    // Build() without arguments loads the file named by level, so the name must be set first.
    b->level = name;
    b->Build();
    EXPECT_TRUE(b->Errors().empty()) << b->Errors().front();
    EXPECT_GT(b->Layout().placements.size(), 20u);
    EXPECT_LT(b->FinishDistance(), b->Track()->Length());
  }
}

// The level files in play order: the level manager's list of templates, each naming its file.
std::vector<std::string> LevelsInPlayOrder() {
  // Needs a live Runtime, which each calling test creates beforehand, because the list comes from
  // Resources. If the data object or its component is missing, the result is empty.
  std::vector<std::string> names;
  engine::GameObject* data = engine::Resources::Load("LevelManagerData");
  const auto* list = data ? data->GetComponent<Norvel::LevelManagerData>() : nullptr;
  if (!list) return names;
  for (const auto& t : list->LevelTemplates()) {
    const LevelBuilder* b = t ? t->GetComponent<LevelBuilder>() : nullptr;
    // An entry without a template or builder still takes a slot, so the entries after it keep
    // their place in the play order.
    names.push_back(b ? b->level : std::string());
  }
  return names;
}

TEST(ShippedLevelsTest, TheLevelListNamesEveryLevelFileOnceInOrder) {
  engine::Runtime rt;
  engine::LogCapture log;
  const auto order = LevelsInPlayOrder();
  ASSERT_GE(order.size(), 15u);
  for (size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(order[i], "level" + std::to_string(i + 1)) << "the files are numbered in play order";
  // The loop above has already fixed each entry's name, which rules out duplicates. Comparing the
  // sets then finds files that no entry plays.
  std::set<std::string> files(order.begin(), order.end());
  const auto all = LevelLayout::AllNames();
  EXPECT_EQ(files, std::set<std::string>(all.begin(), all.end())) << "every level file is played, once";
}

TEST(ShippedLevelsTest, TheFinishSetRotatesAtLeastThreeBosses) {
  engine::Runtime rt;
  engine::LogCapture log;
  engine::GameObject* set = engine::Resources::Load("FinishManager");
  ASSERT_NE(set, nullptr);
  const FinishManager* finish = set->GetComponent<FinishManager>();
  ASSERT_NE(finish, nullptr);
  ASSERT_GE(finish->bosses.size(), 3u);
  // Holds addresses, so two rotation entries sharing one figure make the set smaller than the boss
  // list.
  std::set<const engine::Object*> figures;
  for (const auto& boss : finish->bosses) {
    ASSERT_TRUE(boss._boss && boss._invisibleChainsaw);
    figures.insert(boss._boss.get());
  }
  EXPECT_EQ(figures.size(), finish->bosses.size()) << "each boss of the rotation is a figure of its own";
}

TEST(ShippedLevelsTest, EachLevelHasItsOwnTrackShape) {
  engine::Runtime rt;
  engine::LogCapture log;
  // A shape is the flat list of x, y, z of the track points, compared exactly. Two points give six
  // floats; one differing number makes a new shape, while width, ground and placements do not
  // count.
  std::set<std::vector<float>> shapes;
  for (const std::string& name : LevelsInPlayOrder()) {
    LevelLayout layout;
    std::vector<std::string> errors;
    ASSERT_TRUE(LevelLayout::Load(name, layout, errors)) << name;
    std::vector<float> shape;
    for (const Vec3& p : layout.points) shape.insert(shape.end(), {p.x, p.y, p.z});
    EXPECT_TRUE(shapes.insert(shape).second) << name << " has the track of an earlier level";
  }
}

// Collects one number per level for each measure, in play order, and then checks how those rows
// develop over the set.
TEST(ShippedLevelsTest, TogetherTheyUseEveryTrackObjectAndGetHarder) {
  engine::Runtime rt;
  engine::LogCapture log;
  const std::set<std::string> every = {"ZombieTrack",     "ZombiePatrolling",
                                       "ZombieFollowing", "ZombieFloating",
                                       "Barrel",          "Crate",
                                       "CoinSack",        "Cash",
                                       "ChainsawPickup",  "GatePair",
                                       "JumpPad",         "DamageZone",
                                       "MovingObstacle",  "SpinningObstacle"};
  std::set<std::string> used;
  std::vector<int> hazards, gaps, strongest, zombies;
  std::vector<float> lengths;
  const auto order = LevelsInPlayOrder();
  ASSERT_GE(order.size(), 15u);
  for (const std::string& name : order) {
    SCOPED_TRACE(name);
    LevelLayout layout;
    std::vector<std::string> errors;
    ASSERT_TRUE(LevelLayout::Load(name, layout, errors));
    int h = 0, z = 0, top = 0;
    for (const LevelPlacement& p : layout.placements) {
      used.insert(p.templateName);
      // The comparison adds 1 or 0, so h counts the placements that are one of the three hazards.
      h += (p.templateName == "DamageZone" || p.templateName == "MovingObstacle" ||
            p.templateName == "SpinningObstacle");
      // The name prefix takes in all four zombie templates of the list above.
      if (p.templateName.rfind("Zombie", 0) == 0) {
        ++z;
        // Only a level set in the overrides counts; a zombie without one adds 0 to the maximum.
        // value() throws on JSON that is not an object, so a zombie's overrides must be an object
        // even when they are empty.
        top = std::max(
            top, p.overrides.value("Zombie:EnemyController", nlohmann::json::object()).value("level", 0));
      }
    }
    hazards.push_back(h);
    zombies.push_back(z);
    strongest.push_back(top);
    // Gaps lie between stretches, so three stretches make two gaps. An empty list means road
    // everywhere and must give 0, not -1.
    gaps.push_back(layout.ground.empty() ? 0 : static_cast<int>(layout.ground.size()) - 1);
    lengths.push_back(layout.finish);
  }
  for (const std::string& t : every) EXPECT_TRUE(used.count(t)) << t << " is in no level";
  // Level by level never easier: as many hazards and gaps, as long.
  EXPECT_TRUE(std::is_sorted(hazards.begin(), hazards.end()));
  // is_sorted accepts equal neighbours, so a flat row would pass; comparing the first with the
  // last demands at least one rise.
  EXPECT_LT(hazards.front(), hazards.back());
  EXPECT_TRUE(std::is_sorted(gaps.begin(), gaps.end()));
  EXPECT_LT(gaps.front(), gaps.back());
  EXPECT_TRUE(std::is_sorted(lengths.begin(), lengths.end()));
  // More and stronger zombies in the last third than in the first.
  const size_t third = order.size() / 3;
  // Adds up the levels from "from" up to but not including "to". With 16 levels a third is 5, so
  // levels 0 to 4 are compared with 11 to 15 and the middle six are left out.
  auto sum = [&](const std::vector<int>& v, size_t from, size_t to) {
    return std::accumulate(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(to), 0);
  };
  EXPECT_LT(sum(zombies, 0, third), sum(zombies, order.size() - third, order.size()));
  EXPECT_LT(sum(strongest, 0, third), sum(strongest, order.size() - third, order.size()));
}

}  // namespace

namespace {

TEST(ShippedLevelsTest, EveryGapHasAJumpPadThatLandsOnRoad) {
  engine::Runtime rt;
  engine::LogCapture log;
  engine::GameObject* pad = engine::Resources::Load("JumpPad");
  ASSERT_NE(pad, nullptr);
  // How far ahead of the pad its landing point lies. It is added to track distances below, so the
  // jump is taken to go straight along the track.
  const float reach = pad->GetComponent<Jumper>()->landingPad->localPosition().z;
  ASSERT_GT(reach, 10.0f);
  for (const std::string& name : LevelLayout::AllNames()) {
    SCOPED_TRACE(name);
    LevelLayout layout;
    std::vector<std::string> errors;
    ASSERT_TRUE(LevelLayout::Load(name, layout, errors));
    // Both ends of a stretch count as road, and a level without stretches is road all the way.
    auto onRoad = [&](float d) {
      if (layout.ground.empty()) return true;
      for (auto s : layout.ground)
        if (d >= s.x && d <= s.y) return true;
      return false;
    };
    // Written as i + 1 < size() because size() - 1 would wrap to a huge number for an empty list.
    // The stretches are read in file order, each gap running from the end of one to the start of
    // the next.
    for (size_t i = 0; i + 1 < layout.ground.size(); ++i) {
      const float from = layout.ground[i].y, to = layout.ground[i + 1].x;
      // One pad is enough. It must stand on road before the gap and land on road more than 2 units
      // past it. For a gap from 40 to 60 and a reach of 25, a pad at 38 lands at 63 and counts;
      // one at 36 lands at 61 and does not.
      bool crossed = false;
      for (const LevelPlacement& p : layout.placements)
        if (p.templateName == "JumpPad" && p.distance < from && p.distance + reach > to + 2.0f &&
            onRoad(p.distance) && onRoad(p.distance + reach))
          crossed = true;
      EXPECT_TRUE(crossed) << "the gap " << from << ".." << to << " has no jump pad across it";
    }
    // Nothing else stands in a gap.
    for (const LevelPlacement& p : layout.placements)
      EXPECT_TRUE(onRoad(p.distance)) << p.templateName << " at " << p.distance;
  }
}

}  // namespace
