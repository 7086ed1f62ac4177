// Offline income on the shipped gameplay scene: the stored quit time, the
// minutes away and their cap, the panel's count-up and the one claim.
#include "game/economy/OfflineIncome.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/core/Log.h"
#include "game/economy/CoinsManager.h"
#include "tests/game/ui/GameplayFixture.h"

namespace Norvel::test {
namespace {

using Clock = OfflineIncome::Clock;
using std::chrono::minutes;
using std::chrono::seconds;

// Replaces the clock of the offline income with a settable time, stores a quit time relative to it
// and loads the gameplay scene, so that the length of an absence is exact. Start writes the stored
// values first, because the income is worked out while the scene starts. The tests then follow the
// panel from the count-up to the claim and read the balance and the stored time. Stored values
// last across calls of Start within a test, and several tests build on that.
class OfflineIncomeTest : public GameplayFixture {
 protected:
  OfflineIncomeTest() {
    // The clock reads the member at each call, so a test can move time on by changing now.
    OfflineIncome::SetClock([this] { return now; });
  }
  // The clock function holds a pointer to this fixture and is kept in static state, so it must be
  // dropped before the fixture is gone.
  ~OfflineIncomeTest() override { OfflineIncome::SetClock({}); }

  /// Loads the scene at `now`; `away`: a quit stored that long ago (none when empty).
  void Start(std::optional<Clock::duration> away, int level = 1, int coins = 0,
             std::function<void(OfflineIncome&)> designer = {}) {
    // Without a value nothing is written, but an earlier stored time is not removed either. Tests
    // use this to load again with the time already in the store, or with a text they put there
    // themselves.
    if (away)
      engine::Prefs::SetString(StoredKeys::kLastLogin.name, OfflineIncome::FormatLocalTime(now - *away));
    engine::Prefs::SetInt(StoredKeys::kOfflineIncome.name, level);
    engine::Prefs::SetInt(StoredKeys::kCoins.name, coins);
    // The designer function is captured by value because tweak is kept after Start returns.
    tweak = [designer](engine::Scene& s) {
      In<UIManager>(s)->sceneLoadTransition = false;
      if (designer) designer(*In<OfflineIncome>(s));
    };
    Load();
    Frame();
    // Looked up after each load, since a pointer from the previous scene is no longer valid.
    income = Find<OfflineIncome>();
    ASSERT_NE(income, nullptr);
  }
  bool PanelShown() { return Visible(ui().offlineIncomeCanvas); }
  bool ClaimShown() { return Visible(ui().claimOfflineIncomeButton); }
  std::string Amount() { return ui().offlineIncomeAmountText->text(); }
  bool Stored() { return engine::Prefs::HasKey(StoredKeys::kLastLogin.name); }
  int FlyingCoins() {
    int n = 0;
    for (engine::Transform* c : CoinsManager::instance->transform()->children())
      n += c->gameObject()->activeSelf() ? 1 : 0;
    return n;
  }
  /// Runs the count-up and the amount pop until the claim button shows.
  void UntilClaimable() { RunFor(OfflineIncome::kCountUpSeconds + ui().UISpeed + 0.1f); }

  // A fixed local noon, clear of daylight-saving changes.
  Clock::time_point now = Clock::from_time_t(1781870400);  // mid-June 2026
  OfflineIncome* income = nullptr;
};

// The full income is level × 20, divided by a number that shrinks as the absence grows, with the
// remainder dropped. Level 10 has a full income of 200: after 3 minutes it is 200 / 10 = 20, after
// 8 minutes 200 / 3 = 66, after 15 minutes 200 / 2 = 100, and from 16 minutes on all of it. One
// minute gives a thirtieth, which at level 1 is 20 / 30 = 0.
TEST(OfflineIncomeRules, IncomeByMinutesAway) {
  struct Case {
    int level, minutes, income;
  } cases[] = {{1, -5, 0},   {1, 0, 0},   {1, 1, 0},     {2, 1, 1},     {3, 1, 2},   {10, 2, 13},
               {10, 3, 20},  {10, 4, 28}, {10, 5, 33},   {10, 6, 40},   {10, 7, 50}, {10, 8, 66},
               {10, 10, 66}, {5, 12, 50}, {10, 15, 100}, {10, 16, 200}, {1, 30, 20}, {1, 45, 20}};
  for (const Case& c : cases)
    EXPECT_EQ(OfflineIncome::Income(c.level, c.minutes), c.income)
        << c.level << " at " << c.minutes << " min";
}

// The level times 20 wrapped to a negative income at large stored levels.
TEST(OfflineIncomeRules, IncomeAtTheLargestLevelsStopsAtTheLimit) {
  // The full income is held to the range of int before it is divided; that is why ten minutes at
  // the largest level give INT_MAX / 3. INT_MAX / 20 + 1 is the first level whose product passes
  // the limit: 107374183 × 20 = 2147483660. The lower end is held in the same way.
  struct Case {
    int level, minutes, income;
  } cases[] = {{INT_MAX, 30, INT_MAX},
               {INT_MAX, 10, INT_MAX / 3},
               {INT_MAX, 1, INT_MAX / 30},
               {INT_MAX / 20 + 1, 30, INT_MAX},
               {INT_MIN, 30, INT_MIN}};
  for (const Case& c : cases)
    EXPECT_EQ(OfflineIncome::Income(c.level, c.minutes), c.income)
        << c.level << " at " << c.minutes << " min";
}

TEST(OfflineIncomeRules, StoredTextReadsBackAndMalformedTextIsRefused) {
  const Clock::time_point t = Clock::from_time_t(1766482680);
  const std::string text = OfflineIncome::FormatLocalTime(t);
  // Ten characters of date, a space and eight of time.
  EXPECT_EQ(text.size(), 19u) << text;
  ASSERT_TRUE(OfflineIncome::ParseLocalTime(text));
  // The text holds whole seconds, so only a time without a fraction, as from_time_t gives, reads
  // back equal.
  EXPECT_EQ(*OfflineIncome::ParseLocalTime(text), t);
  // The month comes first, so 13/01 is refused. The others are days or times that do not exist,
  // missing or trailing parts, zeros and a sign.
  for (const char* bad : {"", "yesterday", "13/01/2026 10:00:00", "02/30/2026 10:00:00",
                          "12/23/2026 24:00:00", "12/23/2026 10:61:00", "12/23/2026 10:00:00 and more",
                          "12/23/2026", "0/0/0 0:0:0", "-1/23/2026 10:00:00"})
    EXPECT_FALSE(OfflineIncome::ParseLocalTime(bad)) << bad;
}

TEST_F(OfflineIncomeTest, FirstStartEverShowsNoPanel) {
  engine::LogCapture log;
  Start(std::nullopt);
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(income->generatedIncome, 0);
  // A missing key is the normal state of a new player and must not be logged as an unreadable
  // time.
  EXPECT_EQ(log.CountContaining("LAST_LOGIN"), 0);
}

TEST_F(OfflineIncomeTest, FortyFiveMinutesAwayAtLevelOnePaysTwentyOnceWithTwoCoinIcons) {
  Start(minutes(45), 1, 7);
  // The cap applies to the minutes used for the income; ts below keeps the full 45 minutes.
  EXPECT_EQ(income->minutesPassed, 30) << "capped";
  EXPECT_EQ(income->generatedIncome, 20);
  EXPECT_EQ(income->ts, std::chrono::milliseconds(minutes(45)));
  EXPECT_TRUE(PanelShown());
  EXPECT_FALSE(ClaimShown()) << "the claim button waits for the count-up";
  Frame();
  const int shown = std::stoi(Amount());
  // The count-up rounds up, so the first frame already shows at least 1 and not 0.
  EXPECT_GE(shown, 1) << "the ceiling of a small positive value";
  EXPECT_LT(shown, 20) << Amount();
  EXPECT_EQ(Amount(), std::to_string(shown) + ui().endValue);
  UntilClaimable();
  EXPECT_EQ(Amount(), "20" + ui().endValue);
  EXPECT_NEAR(Scale(ui().offlineIncomeAmountText).x, 1.0f, 1e-4f);
  ASSERT_TRUE(ClaimShown());
  EXPECT_EQ(data().Coins(), 7) << "nothing is paid before the claim";

  ui().claimOfflineIncomeButton->Click();
  // Read before another frame runs: 7 + 20 is paid by the click itself, and the coin flight is
  // only for show.
  EXPECT_EQ(data().Coins(), 27);
  EXPECT_EQ(income->generatedIncome, 0);
  EXPECT_FALSE(Stored()) << "the claim forgets the quit time";
  EXPECT_FALSE(ClaimShown());
  Frame();
  EXPECT_EQ(FlyingCoins(), 2);

  ui().claimOfflineIncomeButton->Click();  // a second click on the hidden button
  // The claim has set generatedIncome to zero, and that is what a further claim would pay.
  income->Claim();                         // and a second claim by hand
  EXPECT_EQ(data().Coins(), 27) << "one panel pays once";

  // With the time scale at zero only unscaled time moves. The panel is still there after 0.9 s and
  // gone after 1.1 s, so its delay of about one second does not depend on the game's speed.
  engine::Time::SetTimeScale(0.0f);  // the panel closes on real time
  RunFor(0.9f);
  EXPECT_TRUE(PanelShown());
  RunFor(0.2f);
  EXPECT_FALSE(PanelShown());
  // The scale is static and would otherwise stay at zero for whatever runs next.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(OfflineIncomeTest, CountUpEndsWithTheCoinSackAndThePopOfTheAmount) {
  Start(minutes(12), 5);
  // Level 5 has a full income of 100, and twelve minutes pay half of it.
  EXPECT_EQ(income->generatedIncome, 50);
  RunFor(OfflineIncome::kCountUpSeconds + 0.02f);
  EXPECT_EQ(Amount(), "50" + ui().endValue);
  // Just after the count ends the amount is still shrinking back from 1.3 to 1; the claim button
  // appears only when that is done.
  EXPECT_GT(Scale(ui().offlineIncomeAmountText).x, 1.05f) << "popped from 1.3";
  EXPECT_FALSE(ClaimShown());
  RunFor(ui().UISpeed + 0.05f);
  EXPECT_TRUE(ClaimShown());
}

TEST_F(OfflineIncomeTest, APanelOpenedTwicePaysOnce) {
  Start(minutes(20), 2, 0);
  RunFor(0.5f);
  // Opening the panel again must start the count-up over without adding a second listener to the
  // claim button, since each listener would be another claim.
  income->ShowOfflineIncomePanel();  // again, mid count-up
  EXPECT_EQ(income->generatedIncome, 40);
  UntilClaimable();
  income->ShowOfflineIncomePanel();  // and once more after the claim button showed
  UntilClaimable();
  ASSERT_TRUE(ClaimShown());
  EXPECT_EQ(Amount(), "40" + ui().endValue);
  EXPECT_EQ(ui().claimOfflineIncomeButton->onClick.Count(), 1u);
  ui().claimOfflineIncomeButton->Click();
  EXPECT_EQ(data().Coins(), 40) << "one claim listener, one payment";
}

TEST_F(OfflineIncomeTest, ShortAbsencesPayByLevelAndNothingKeepsTheStoredTime) {
  struct Case {
    int level, income;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}};
  for (const Case& c : cases) {
    // Clears what the previous case stored, so that each level starts from the same state.
    engine::Prefs::DeleteAll();
    Start(seconds(90), c.level);
    EXPECT_EQ(income->minutesPassed, 1) << "90 s are one whole minute";
    EXPECT_EQ(income->generatedIncome, c.income) << c.level;
    // At level 1 one minute is worth 20 / 30 = 0 coins, and a panel with nothing to pay is not
    // shown.
    EXPECT_EQ(PanelShown(), c.income > 0) << c.level;
    EXPECT_TRUE(Stored()) << "an unclaimed quit time stays";
  }
}

TEST_F(OfflineIncomeTest, UnderAMinuteAndTimesInTheFuturePayNothing) {
  // 59 seconds are no whole minute, and the negative absence puts the quit time 20 minutes ahead
  // of the clock, as after the device's clock was set back.
  for (Clock::duration away : {Clock::duration(seconds(59)), Clock::duration(-minutes(20))}) {
    Start(away, 50);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(income->generatedIncome, 0);
    EXPECT_LT(income->minutesPassed, 1);
    EXPECT_TRUE(Stored());
  }
}

// Where the system clock counts nanoseconds in 64 bits it reaches only about 292 years either side
// of 1970, so converting the year 1 or 9999 directly would overflow. A date too early has to count
// as the longest absence and one too late as -1 minute.
TEST_F(OfflineIncomeTest, DatesBeyondTheClocksRangeAreLongPastOrStillToCome) {
  struct Case {
    const char* stored;
    int minutes;  ///< after the cap; below 1 pays nothing
  } cases[] = {{"01/01/0001 00:00:00", OfflineIncome::kMaxMinutes},
               {"12/31/1899 23:59:59", OfflineIncome::kMaxMinutes},
               {"01/01/2201 00:00:00", -1},
               {"12/31/9999 23:59:59", -1}};
  for (const Case& c : cases) {
    engine::Prefs::SetString(StoredKeys::kLastLogin.name, c.stored);
    Start(std::nullopt, 1);
    EXPECT_EQ(income->minutesPassed, c.minutes) << c.stored;
    EXPECT_EQ(PanelShown(), c.minutes > 0) << c.stored;
    EXPECT_EQ(income->generatedIncome, c.minutes > 0 ? OfflineIncome::Income(1, c.minutes) : 0) << c.stored;
    EXPECT_TRUE(Stored()) << "nothing claimed yet: " << c.stored;
  }
}

TEST_F(OfflineIncomeTest, AStoredTimeLeftUnpaidIsMeasuredAgainAtTheNextLoad) {
  Start(seconds(30), 3);
  EXPECT_FALSE(PanelShown());
  // The stored time is still the one from the first Start: 30 s + 120 s make 150 s, which are 2
  // whole minutes. At level 3 that pays 60 / 15 = 4.
  now += minutes(2);  // time spent playing counts
  Start(std::nullopt, 3);
  EXPECT_EQ(income->minutesPassed, 2);
  EXPECT_EQ(income->generatedIncome, 4);
  EXPECT_TRUE(PanelShown());
}

TEST_F(OfflineIncomeTest, UnreadableStoredTimePaysNothingAndNamesTheKey) {
  // The last text is a real date and time without the seconds; a partly readable time is refused
  // as a whole.
  for (const char* bad : {"not a time", "99/99/9999 99:99:99", "12/23/2026 10:00"}) {
    engine::Prefs::SetString(StoredKeys::kLastLogin.name, bad);
    engine::LogCapture log;
    Start(std::nullopt, 10, 5);
    EXPECT_EQ(log.CountContaining("\"LAST_LOGIN\""), 1) << bad;
    EXPECT_FALSE(PanelShown()) << bad;
    EXPECT_EQ(income->generatedIncome, 0);
    EXPECT_EQ(data().Coins(), 5);
  }
}

// A megabyte under "LAST_LOGIN" was printed whole in the warning.
TEST_F(OfflineIncomeTest, AHugeStoredTimeIsQuotedCutTo64Characters) {
  // 1 << 20 nines, all digits, so that a cut copy in the log can be recognised by the length of
  // its run.
  engine::Prefs::SetString(StoredKeys::kLastLogin.name, std::string(1 << 20, '9'));
  engine::LogCapture log;
  Start(std::nullopt, 10, 5);
  ASSERT_EQ(log.CountContaining("\"LAST_LOGIN\""), 1);
  for (const engine::LogLine& line : log.Lines()) {
    EXPECT_LT(line.text.size(), 300u);
    // A run of 65 nines must be in no line, while the check below wants exactly one line with 64;
    // together they fix the cut at 64.
    EXPECT_EQ(line.text.find(std::string(65, '9')), std::string::npos);
  }
  EXPECT_EQ(log.CountContaining(std::string(64, '9')), 1);
  EXPECT_FALSE(PanelShown());
}

// A kill between forgetting the quit time and paying the income would drop
// the income (or, the other way round, pay it twice).
TEST_F(OfflineIncomeTest, TheClaimsPaymentAndForgettingTheTimeAreOneCommit) {
  // The hook refuses the write numbered cut and those after it, as if the game had been killed
  // there: cut 1 lets nothing through, cut 2 one write, cut 3 two. The claim takes effect only
  // when two writes succeed, and before that both the balance and the stored time must be the old
  // ones. Start puts 7 coins and the quit time back for each round.
  for (int cut = 1; cut <= 3; ++cut) {
    Start(minutes(45), 1, 7);
    UntilClaimable();
    ASSERT_TRUE(ClaimShown());
    int writes = 0;
    // Set only after loading and the count-up, so that just the writes of the claim are counted.
    engine::Prefs::Store().SetWriteHook(
        [&](const engine::KeyValueStore::WriteEvent&) { return ++writes < cut; });
    ui().claimOfflineIncomeButton->Click();
    const int coins = engine::Prefs::GetInt(StoredKeys::kCoins.name);
    EXPECT_TRUE((coins == 7 && Stored()) || (coins == 27 && !Stored()))
        << "cut at write " << cut << ": " << coins << " coins, time " << (Stored() ? "kept" : "forgotten");
    EXPECT_EQ(coins, cut > 2 ? 27 : 7) << "cut at write " << cut;
    engine::Prefs::Store().SetWriteHook({});  // the hook refers to this loop's count
  }
}

TEST_F(OfflineIncomeTest, ClaimingTheLargestIncomeStopsTheBalanceAtTheLimit) {
  Start(minutes(45), INT_MAX, INT_MAX - 5);
  EXPECT_EQ(income->generatedIncome, INT_MAX);
  UntilClaimable();
  // A float cannot hold 2147483647 and rounds it to 2147483648, so the last step of the count must
  // show the integer income and not the animated value.
  EXPECT_EQ(Amount(), std::to_string(INT_MAX) + ui().endValue) << "the count ends on the exact income";
  ui().claimOfflineIncomeButton->Click();
  // The balance is 5 short of the limit; the sum must stop there and not wrap to a negative
  // number.
  EXPECT_EQ(data().Coins(), INT_MAX);
}

TEST_F(OfflineIncomeTest, ForceGiveMaximumPaysThirtyMinutesWithOrWithoutAStoredTime) {
  auto force = [](OfflineIncome& o) { o.forceGiveMaximum = true; };
  Start(std::nullopt, 2, 0, force);
  EXPECT_EQ(income->minutesPassed, 30);
  EXPECT_EQ(income->generatedIncome, 40);
  EXPECT_TRUE(PanelShown());
  // With the maximum forced the stored text is not parsed, so there is no warning about it either.
  engine::Prefs::SetString(StoredKeys::kLastLogin.name, "garbage is not even read");
  engine::LogCapture log;
  Start(std::nullopt, 2, 0, force);
  EXPECT_EQ(income->generatedIncome, 40);
  EXPECT_EQ(log.CountContaining("LAST_LOGIN"), 0);
}

TEST_F(OfflineIncomeTest, InactiveFeatureHidesThePanelAndLeavesTheStoredTime) {
  Start(minutes(45), 1, 0, [](OfflineIncome& o) { o.Active = false; });
  EXPECT_FALSE(PanelShown());
  // The component's whole object is switched off, not just the panel.
  EXPECT_FALSE(income->gameObject()->activeSelf());
  EXPECT_EQ(income->generatedIncome, 0);
  EXPECT_EQ(engine::Prefs::GetString(StoredKeys::kLastLogin.name),
            OfflineIncome::FormatLocalTime(now - minutes(45)));
}

TEST_F(OfflineIncomeTest, QuitStoresTheLocalTimeOverwritingAnEarlierOne) {
  Start(minutes(3), 1);
  // The new time differs from the stored one by 13 minutes, so an old value left in place would be
  // noticed.
  now += minutes(10);
  rt.Shutdown();
  EXPECT_EQ(engine::Prefs::GetString(StoredKeys::kLastLogin.name), OfflineIncome::FormatLocalTime(now));
}

}  // namespace
}  // namespace Norvel::test
