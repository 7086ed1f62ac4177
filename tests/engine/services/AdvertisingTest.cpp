/*
 * Checks the rules for showing ads through three Advertising backends: the scripted double, a
 * small backend written here, and the desktop one with its settings file. Each test initializes a
 * backend, asks for an ad and collects the callback's answers in a local vector or counter, so
 * that both the value and the number of answers can be compared. The shared rule is that a
 * rewarded request is answered exactly once, with false when nothing could be shown. Settings
 * tests feed JSON as text or through a temporary folder, and a recording presenter shows which
 * unit ids reach the screen. The last test looks at which backend the services of a Runtime hand
 * out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/AdPresenter.h"
#include "engine/services/AdSettings.h"
#include "engine/services/AdvertisingDouble.h"
#include "engine/services/LocalAdvertising.h"
#include "engine/services/Services.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class AdvertisingDoubleTest : public ::testing::Test {
 protected:
  /// Shows a rewarded video and returns the answers its callback got at once.
  std::vector<bool> ShowRewarded() {
    // The callback refers to this local vector, so the helper fits only shows that answer before
    // they return. With deferClose set, a later CloseAd would write to a vector that no longer
    // exists.
    std::vector<bool> answers;
    ads.ShowRewardedVideo([&answers](bool earned) { answers.push_back(earned); });
    return answers;
  }
  AdvertisingDouble ads;
};

TEST_F(AdvertisingDoubleTest, NothingIsReadyBeforeInitialize) {
  EXPECT_FALSE(ads.IsInterstitialReady());
  EXPECT_FALSE(ads.IsRewardedVideoReady());
  LogCapture log;
  // A refused show must still call back with false, otherwise a game waiting for the answer would
  // wait forever.
  EXPECT_EQ(ShowRewarded(), std::vector<bool>{false});
  EXPECT_EQ(ads.RewardedVideosShown(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Advertising: no rewarded video ready"), 1);
  ads.Initialize();
  EXPECT_TRUE(ads.IsInterstitialReady());
  EXPECT_TRUE(ads.IsRewardedVideoReady());
}

TEST_F(AdvertisingDoubleTest, RewardedVideoReportsTheScriptedOutcomeOnce) {
  ads.Initialize();
  struct Case {
    bool available, earned;
    std::vector<bool> answers;
    int shown;
  } cases[] = {
      {true, true, {true}, 1},
      {true, false, {false}, 1},  // closed before the end: no reward
      {false, true, {false}, 0},  // none available: answered at once, nothing shown
  };
  for (const Case& c : cases) {
    // A new double for each row, because the count of shown videos adds up over the life of one
    // double.
    AdvertisingDouble fresh;
    fresh.Initialize();
    fresh.rewardedVideoAvailable = c.available;
    fresh.rewardEarned = c.earned;
    std::vector<bool> answers;
    fresh.ShowRewardedVideo([&](bool earned) { answers.push_back(earned); });
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(fresh.RewardedVideosShown(), c.shown);
    EXPECT_FALSE(fresh.IsShowingAd());
  }
}

TEST_F(AdvertisingDoubleTest, OneFullScreenAdAtATime) {
  ads.Initialize();
  // Keeps the ad on screen until CloseAd is called; by default the double closes it inside the
  // show call, which would leave no moment to test the overlap.
  ads.deferClose = true;
  std::vector<bool> first, second;
  ads.ShowRewardedVideo([&](bool e) { first.push_back(e); });
  EXPECT_TRUE(ads.IsShowingAd());
  EXPECT_FALSE(ads.IsRewardedVideoReady());
  EXPECT_FALSE(ads.IsInterstitialReady());
  // The second request is turned down at once with false and must leave the first one's callback
  // waiting untouched.
  ads.ShowRewardedVideo([&](bool e) { second.push_back(e); });
  EXPECT_EQ(second, std::vector<bool>{false});
  EXPECT_TRUE(first.empty());  // the reward waits for the video to end
  EXPECT_TRUE(ads.CloseAd(true));
  EXPECT_EQ(first, std::vector<bool>{true});
  EXPECT_FALSE(ads.IsShowingAd());
  // With the ad gone there is nothing to close, so CloseAd returns false and the first callback is
  // not called again.
  EXPECT_FALSE(ads.CloseAd(true));
}

TEST_F(AdvertisingDoubleTest, InterstitialShowsOnlyWhenReady) {
  ads.Initialize();
  ads.interstitialAvailable = false;
  LogCapture log;
  ads.ShowInterstitial();
  EXPECT_EQ(ads.InterstitialsShown(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Advertising: no interstitial ready"), 1);
  ads.interstitialAvailable = true;
  ads.ShowInterstitial();
  EXPECT_EQ(ads.InterstitialsShown(), 1);
  EXPECT_FALSE(ads.IsShowingAd());
}

TEST_F(AdvertisingDoubleTest, BannerShowsAtItsPlaceAndHides) {
  ads.Initialize();
  ads.ShowBanner(BannerPosition::Bottom);
  EXPECT_TRUE(ads.IsBannerShown());
  EXPECT_EQ(ads.BannerPlace(), BannerPosition::Bottom);
  EXPECT_EQ(ads.BannerShows(), 1);
  ads.HideBanner();
  EXPECT_FALSE(ads.IsBannerShown());
}

// A backend that reports the end of an ad twice, and may be destroyed before.
class TwiceClosing final : public Advertising {
 public:
  // Keeps the callback that the base class passes to Present, so a test can call it as often and
  // as late as it likes.
  std::function<void(bool)> closed;

 protected:
  // Reports an ad for every format, so a show request gets through to Present.
  bool HasAd(AdFormat) const override { return true; }
  void Present(AdFormat, std::function<void(bool)> c) override { closed = std::move(c); }
};

TEST(AdvertisingTest, ARewardIsNeverGrantedTwice) {
  TwiceClosing ads;
  ads.Initialize();
  int rewards = 0;
  ads.ShowRewardedVideo([&](bool earned) { rewards += earned ? 1 : 0; });
  ads.closed(true);
  // The repeated close must be ignored: a second true reaching the game would make rewards 2.
  ads.closed(true);
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(ads.IsShowingAd());
}

TEST(AdvertisingTest, AnAdClosingAfterItsBackendWasReplacedStillAnswers) {
  auto ads = std::make_unique<TwiceClosing>();
  ads->Initialize();
  std::vector<bool> answers;
  ads->ShowRewardedVideo([&](bool earned) { answers.push_back(earned); });
  // Copied out first, because reset() destroys the member together with the backend. The copy must
  // then work without touching the destroyed object.
  auto closed = ads->closed;
  ads.reset();
  closed(true);
  EXPECT_EQ(answers, std::vector<bool>{true});
}

// ---------------------------------------------------------------- settings

class TempFolder {
 public:
  TempFolder() {
    // Named after the running test, so tests with different names don't share files. The folder is
    // emptied first in case an earlier run ended before its destructor ran.
    path_ = fs::temp_directory_path() /
            (std::string("sawdash-ads-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // The overload taking an error code doesn't throw on a failed removal, which matters because
    // an exception leaving a destructor ends the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  void Write(const std::string& name, const std::string& text) const {
    // The stream is a temporary that closes at the end of this statement, so the whole text is in
    // the file before anything reads it.
    std::ofstream(path_ / name, std::ios::binary) << text;
  }

 private:
  fs::path path_;
};

TEST(AdSettingsTest, ParsesEveryField) {
  LogCapture log;
  const AdSettings s = AdSettings::Parse(
      R"({"sdkKey":"k","bannerUnitId":"b","interstitialUnitId":"i","rewardedVideoUnitId":"r","extra":1})",
      "advertising.json");
  EXPECT_EQ(s.sdkKey, "k");
  EXPECT_EQ(s.bannerUnitId, "b");
  EXPECT_EQ(s.interstitialUnitId, "i");
  EXPECT_EQ(s.rewardedVideoUnitId, "r");
  EXPECT_FALSE(s.Empty());
  // The unknown field "extra" is passed over without a log line.
  EXPECT_TRUE(log.Lines().empty());
}

TEST(AdSettingsTest, BadInputWarnsNamingFileAndFieldAndFallsBack) {
  struct Case {
    const char* text;
    const char* warning;  // fragment the warning must contain
  } cases[] = {
      {"{not json", "settings.json: expected a JSON object"},
      {"[1,2]", "settings.json: expected a JSON object"},
      {R"({"bannerUnitId": 5, "sdkKey": "k"})", "settings.json: bannerUnitId: expected a text"},
  };
  // The second row is valid JSON but an array, so it must give the same warning as text that
  // doesn't parse at all.
  for (const Case& c : cases) {
    LogCapture log;
    const AdSettings s = AdSettings::Parse(c.text, "settings.json");
    EXPECT_TRUE(s.bannerUnitId.empty()) << c.text;
    EXPECT_EQ(log.CountContaining(c.warning), 1) << c.text;
  }
  // The good field beside a bad one is kept.
  EXPECT_EQ(AdSettings::Parse(R"({"bannerUnitId": 5, "sdkKey": "k"})", "x").sdkKey, "k");
}

TEST(AdSettingsTest, MissingFileMeansNoneConfiguredSilently) {
  TempFolder dir;
  LogCapture log;
  EXPECT_TRUE(AdSettings::Load(dir.path() / "advertising.json").Empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST(AdSettingsTest, OversizedFileIsRefused) {
  TempFolder dir;
  // Leading spaces are legal in JSON, so these 102402 bytes would parse as an empty object. The
  // one warning can therefore only come from the size.
  dir.Write("advertising.json", std::string(100 * 1024, ' ') + "{}");
  LogCapture log;
  EXPECT_TRUE(AdSettings::Load(dir.path() / "advertising.json").Empty());
  EXPECT_EQ(log.CountContaining("advertising.json"), 1);
}

// Puts ads "on screen" for LocalAdvertising and records what it was asked.
class RecordingPresenter final : public AdPresenter {
 public:
  bool ready = true;
  std::vector<std::string> units;
  bool bannerVisible = false;
  std::string bannerUnit;
  void SetBannerVisible(bool visible, BannerPosition, const std::string& unitId) override {
    bannerVisible = visible;
    bannerUnit = unitId;
  }
  bool IsReady(AdFormat) const override { return ready; }
  void Present(AdFormat, const std::string& unitId, std::function<void(bool)> closed) override {
    units.push_back(unitId);
    // Closes within the call and reports the reward as earned, so a test sees the answer as soon
    // as the show returns.
    closed(true);
  }
};

TEST(LocalAdvertisingTest, WorksWithNothingConfigured) {
  LocalAdvertising ads;
  ads.Initialize();
  ads.ShowBanner(BannerPosition::Bottom);
  EXPECT_TRUE(ads.IsBannerShown());
  EXPECT_TRUE(ads.Settings().Empty());
  // Nothing is configured and no presenter is set, so no video can be ready, while the banner
  // state above is still tracked.
  EXPECT_FALSE(ads.IsRewardedVideoReady());
  std::vector<bool> answers;
  ads.ShowRewardedVideo([&](bool e) { answers.push_back(e); });
  EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST(LocalAdvertisingTest, UsesTheUnitsOfTheSettingsFile) {
  TempFolder dir;
  dir.Write("advertising.json",
            R"({"bannerUnitId":"ban-1","interstitialUnitId":"int-1","rewardedVideoUnitId":"rew-1"})");
  // The settings file is written before the backend is built, so it is there whenever the backend
  // reads it.
  LocalAdvertising ads(dir.path());
  auto presenter = std::make_shared<RecordingPresenter>();
  ads.Initialize();
  ads.ShowBanner(BannerPosition::Bottom);
  ads.SetPresenter(presenter);  // a presenter arriving late still gets the banner
  EXPECT_TRUE(presenter->bannerVisible);
  EXPECT_EQ(presenter->bannerUnit, "ban-1");
  ads.ShowInterstitial();
  std::vector<bool> answers;
  ads.ShowRewardedVideo([&](bool e) { answers.push_back(e); });
  // The banner id is absent because banners go through SetBannerVisible, while both full-screen
  // formats arrive at Present in the order they were asked for.
  EXPECT_EQ(presenter->units, (std::vector<std::string>{"int-1", "rew-1"}));
  EXPECT_EQ(answers, std::vector<bool>{true});
  // Readiness has to be asked of the presenter again, not remembered from the shows above.
  presenter->ready = false;
  EXPECT_FALSE(ads.IsInterstitialReady());
}

TEST(ServicesAdvertisingTest, DefaultIsTheDesktopBackendAndDoublesReplaceIt) {
  Runtime rt;
  // The pointer form of dynamic_cast gives null for another type, so this checks the backend's
  // type without throwing.
  EXPECT_NE(dynamic_cast<LocalAdvertising*>(&Services::Get().advertising()), nullptr);
  auto& ads = Services::Get().Install(std::make_unique<AdvertisingDouble>());
  EXPECT_EQ(&Services::Get().advertising(), &ads);
}

}  // namespace
}  // namespace engine
