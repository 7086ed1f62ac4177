/*
 * Follows the coin balance and level number between the preference store, the in-memory copies in
 * GameData and the events that announce a change. Reads ask the store first and fall back on the
 * in-memory value when it has no usable entry; writes update both and raise an event. Separate
 * counters for track and arena coins last as long as the scene. Designer values and stored keys
 * are prepared before the load, because GameData takes them in at creation. The last test opens
 * one store file twice to imitate two launches.
 */
#include "game/framework/GameData.h"

#include <climits>
#include <filesystem>

#include "engine/services/KeyValueStore.h"
#include "tests/game/framework/SpineFixture.h"

namespace Norvel::test {
namespace {

class GameDataTest : public SpineFixture {};

TEST_F(GameDataTest, FreshInstallUsesTheDesignerBalanceUntilTheFirstWrite) {
  designerCoins = 50;
  LoadAndStart();
  // Loading alone writes nothing; the 50 lives only in memory until the first change stores 50 + 1
  // = 51.
  EXPECT_FALSE(engine::Prefs::HasKey(StoredKeys::kCoins.name));
  EXPECT_EQ(data().Coins(), 50);
  EXPECT_EQ(data().startCoins, 50);
  data().AddLevelCoins(1);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kCoins.name), 51);
  EXPECT_EQ(data().Coins(), 51);
  EXPECT_EQ(data().levelCoins, 1);
}

TEST_F(GameDataTest, EveryReadGoesToTheStore) {
  designerCoins = 50;
  LoadAndStart();
  // Writes past GameData, straight into the store, so the getters can only answer 7 and 9 if they
  // ask the store themselves.
  engine::Prefs::SetInt(StoredKeys::kCoins.name, 7);
  engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, 9);
  EXPECT_EQ(data().Coins(), 7);
  EXPECT_EQ(data().Level(), 9);
  EXPECT_EQ(data().coins, 50);  // the in-memory copy only follows on LoadData
  data().LoadData();
  EXPECT_EQ(data().coins, 7);
  EXPECT_EQ(data().level, 9);
}

TEST_F(GameDataTest, LevelDefaultsToZeroAndWritesGoToTheStore) {
  LoadAndStart();
  EXPECT_EQ(data().Level(), 0);
  data().SetLevel(3);
  EXPECT_EQ(data().level, 3);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kVirtualLevel.name), 3);
}

TEST_F(GameDataTest, HasCoinsIncludesTheExactBalance) {
  LoadAndStart();
  data().SetCoins(30);
  EXPECT_TRUE(data().HasCoins(29));
  EXPECT_TRUE(data().HasCoins(30));
  EXPECT_FALSE(data().HasCoins(31));
}

TEST_F(GameDataTest, EveryWriteRaisesItsEventOnceEvenWhenUnchanged) {
  LoadAndStart();
  // Set before the handlers are added, so that it is not counted and the first step really writes
  // an unchanged balance.
  data().SetCoins(10);
  int coinEvents = 0, levelEvents = 0;
  data().onCoinsChanged.Add(this, [&] { ++coinEvents; });
  data().onLvlChanged.Add(this, [&] { ++levelEvents; });
  // The expected numbers are running totals, not counts per step. Moving or inserting a step means
  // adjusting the steps after it.
  struct Step {
    const char* what;
    std::function<void()> write;
    int coinEvents, levelEvents;
  } steps[] = {
      {"same balance", [&] { data().SetCoins(10); }, 1, 0},
      {"track coins", [&] { data().AddLevelCoins(2); }, 2, 0},
      {"no coins", [&] { data().AddLevelCoins(0); }, 3, 0},
      {"arcade coins", [&] { data().AddArcadeCoins(1); }, 4, 0},
      {"same level", [&] { data().SetLevel(data().Level()); }, 4, 1},
      {"level through the level manager", [&] { levels().SetLevel(5); }, 4, 2},
  };
  for (const Step& s : steps) {
    s.write();
    EXPECT_EQ(coinEvents, s.coinEvents) << s.what;
    EXPECT_EQ(levelEvents, s.levelEvents) << s.what;
  }
}

TEST_F(GameDataTest, ArcadeSpendingLowersBothWithoutAFloor) {
  LoadAndStart();
  data().SetCoins(5);
  data().AddArcadeCoins(-10);
  EXPECT_EQ(data().arcadeCoins, -10);
  // 5 - 10 gives -5. The track counter stays at 0 because arena coins have a counter of their own.
  EXPECT_EQ(data().Coins(), -5);
  EXPECT_EQ(data().levelCoins, 0);
}

// 2147483647 coins plus one used to wrap to -2147483648 (UBSan: signed
// overflow). Every sum that reaches the balance or a scene counter stops at
// the 32-bit limits; a balance already below zero is kept and shown, and a
// sum never takes it further down.
TEST_F(GameDataTest, CoinSumsStopAtThe32BitLimits) {
  // Balance and counter are limited independently. With 5 coins and a full track counter, one more
  // coin gives a balance of 6 while the counter stays at INT_MAX. A debt of -50 that spends 10
  // stays at -50, yet the arena counter still moves from 0 to -10.
  struct Case {
    const char* what;
    int balance, levelCoins, arcadeCoins;
    bool track;
    int amount;
    int balanceAfter, counterAfter;
  } cases[] = {
      {"INT_MAX plus a track coin", INT_MAX, 0, 0, true, 1, INT_MAX, 1},
      {"INT_MAX plus a coin sack", INT_MAX - 1, 0, 0, true, 3, INT_MAX, 3},
      {"INT_MAX plus arena coins", INT_MAX, 0, 0, false, 100, INT_MAX, 100},
      {"a full track counter", 5, INT_MAX, 0, true, 1, 6, INT_MAX},
      {"a full arena counter spends", 50, 0, INT_MIN, false, -10, 40, INT_MIN},
      {"a debt earns", -50, 0, 0, true, 3, -47, 3},
      {"a debt is not spent deeper", -50, 0, 0, false, -10, -50, -10},
      {"the lowest balance", INT_MIN, 0, 0, false, -1, INT_MIN, -1},
      {"spending below zero from a positive balance", 5, 0, 0, false, -10, -5, -10},
  };
  LoadAndStart();
  for (const Case& c : cases) {
    data().SetCoins(c.balance);
    // The counters are set through their fields, since reaching values like INT_MAX by earning
    // would also change the balance.
    data().levelCoins = c.levelCoins;
    data().arcadeCoins = c.arcadeCoins;
    if (c.track)
      data().AddLevelCoins(c.amount);
    else
      data().AddArcadeCoins(c.amount);
    EXPECT_EQ(data().Coins(), c.balanceAfter) << c.what;
    EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kCoins.name), c.balanceAfter) << c.what;
    EXPECT_EQ(c.track ? data().levelCoins : data().arcadeCoins, c.counterAfter) << c.what;
  }
}

// A balance stored as text (a hand-edited file) is read exactly when it is a
// number, and otherwise warned about once and kept until the game writes it.
TEST_F(GameDataTest, ABalanceStoredAsTextIsReadWhenItIsANumber) {
  engine::Prefs::SetString(StoredKeys::kCoins.name, "1250");
  designerCoins = 50;
  LoadAndStart();
  EXPECT_EQ(data().Coins(), 1250);
  EXPECT_EQ(data().startCoins, 1250);
  data().AddLevelCoins(1);
  EXPECT_EQ(engine::Prefs::GetInt(StoredKeys::kCoins.name), 1251);

  // The key held the number 1251 after the write above; now it is text that cannot be read as one.
  // The fallback is the current in-memory 1251, not the designer's 50.
  engine::Prefs::SetString(StoredKeys::kCoins.name, "lots");
  engine::LogCapture log;
  EXPECT_EQ(data().Coins(), 1251) << "the in-memory balance stands in, as for an absent key";
  EXPECT_EQ(data().Coins(), 1251);
  // Two reads, one warning: the message does not repeat with each call.
  EXPECT_EQ(log.CountContaining("\"COINS\" holds \"lots\""), 1);
  EXPECT_EQ(engine::Prefs::GetString(StoredKeys::kCoins.name), "lots") << "kept until written";
}

TEST_F(GameDataTest, CountersStartAgainWithEverySceneLoad) {
  designerCoins = 50;
  LoadAndStart();
  data().AddLevelCoins(5);
  data().AddArcadeCoins(3);
  ASSERT_EQ(data().Coins(), 58);
  Load();
  EXPECT_EQ(data().levelCoins, 0);
  EXPECT_EQ(data().arcadeCoins, 0);
  // 50 + 5 + 3 = 58 was stored before the reload. The stored balance wins over the designer's 50,
  // and only the counters begin again at 0.
  EXPECT_EQ(data().startCoins, 58);
  EXPECT_EQ(data().coins, 58);
}

TEST_F(GameDataTest, CreationLoadsThenRaisesOnInitializedOnce) {
  engine::Prefs::SetInt(StoredKeys::kCoins.name, 12);
  engine::Prefs::SetInt(StoredKeys::kVirtualLevel.name, 2);
  int raised = 0;
  bool readyWhenRaised = false;
  // The event is static, so a handler can be added before any GameData exists. It captures locals
  // by reference and has to be removed before the test ends, or a later load would call it with
  // dangling references.
  GameData::onInitialized.Add(this, [&] {
    ++raised;
    readyWhenRaised = GameData::instance && GameData::instance->initialized &&
                      GameData::instance->coins == 12 && GameData::instance->level == 2 &&
                      GameData::instance->startCoins == 12;
  });
  Load();
  GameData::onInitialized.RemoveAll(this);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(readyWhenRaised);
}

TEST_F(GameDataTest, FirstStartKeyIsConsumedOnce) {
  const std::string key = "is-GameData (GameData)-first-start";
  EXPECT_FALSE(engine::Prefs::HasKey(key));
  LoadAndStart();
  // GameData uses up its own first-start key during loading, without a call from the test.
  EXPECT_EQ(engine::Prefs::GetInt(key), 1);
  // The reloaded scene's GameData is not first any more.
  Load();
  EXPECT_FALSE(data().IsFirstTime());
}

TEST_F(GameDataTest, SecondGameDataRemovesItselfAndTheFirstStays) {
  extraContent = [this](engine::Scene& scene) {
    // The 99 makes a takeover visible: if this second object had become the instance, the balance
    // below would not be 50.
    rt.CreateObject("OtherData", nullptr, &scene)->AddComponent<GameData>()->coins = 99;
  };
  designerCoins = 50;
  Load();
  GameData* first = rt.activeScene().Find("GameData")->GetComponent<GameData>();
  EXPECT_EQ(GameData::instance.get(), first);
  Frame();
  EXPECT_EQ(rt.activeScene().Find("OtherData"), nullptr);
  EXPECT_EQ(data().Coins(), 50);
}

// Two launches of the app on the same store file.
TEST(GameDataRelaunchTest, SecondStartOfTheAppIsNotFirstAndKeepsTheBalance) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "sawdash-gamedata-relaunch";
  // Removes what an interrupted earlier run may have left; an old store would make the first
  // launch look like a second one.
  fs::remove_all(dir);
  struct Launch {
    bool probeFirst;
    int balanceAtStart;
  };
  auto launch = [&]() -> Launch {
    engine::Runtime rt;
    // Opened before GameData and the probe are created, because both consult the store at
    // creation. EXPECT is used since ASSERT needs a function returning void, and this lambda
    // returns a Launch.
    EXPECT_TRUE(engine::Prefs::Store().Open(dir / "prefs.db"));
    // The 50 is set in memory after creation. In the first launch no balance is stored, so it is
    // read as 50 and becomes 51 with the added coin. In the second launch the stored 51 takes
    // precedence.
    rt.CreateObject("GameData", nullptr)->AddComponent<GameData>()->coins = 50;
    auto* probe = rt.CreateObject("Probe", nullptr)->AddComponent<FirstStartProbe>();
    Launch result{probe->firstTime, GameData::instance->Coins()};
    GameData::instance->AddLevelCoins(1);
    // Ends this launch before the next one opens the same file.
    rt.Shutdown();
    return result;
  };
  const Launch first = launch();
  const Launch second = launch();
  EXPECT_TRUE(first.probeFirst);
  EXPECT_EQ(first.balanceAtStart, 50);
  EXPECT_FALSE(second.probeFirst);
  EXPECT_EQ(second.balanceAtStart, 51);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace Norvel::test
