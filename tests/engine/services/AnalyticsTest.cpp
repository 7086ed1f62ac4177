/*
 * Checks how progression events become JSON lines, how many stay in memory and what reaches the
 * file of the desktop backend. Events enter through AddProgressionEvent, are kept in Events() and,
 * when a data folder is known, are appended to analytics.jsonl, which the tests read back.
 * Temporary folders keep the tests' files apart, and LogCapture counts the warnings of failed
 * writes. The double stands in where a test must choose the tracking answer and its moment. The
 * last tests reach the backend through the services of a Runtime and show that events don't carry
 * over to the next one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/AnalyticsDouble.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/Services.h"
#include "tests/support/Frames.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // The random seed and the test's name together make the folder name; leftovers of an earlier
    // run with the same name are deleted before use.
    path_ = fs::temp_directory_path() /
            ("sawdash-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // Errors go into ec and are dropped, so cleaning up can't throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

using sawdash::test::ReadLines;

TEST(ProgressionEventTest, JsonLineReadsStatusProgressionScore) {
  struct Case {
    ProgressionEvent event;
    const char* json;
  } cases[] = {
      {{ProgressionStatus::Start, "Level0", 0}, R"({"status":"start","progression":"Level0","score":0})"},
      {{ProgressionStatus::Complete, "Level3", 51},
       R"({"status":"complete","progression":"Level3","score":51})"},
      {{ProgressionStatus::Fail, "BOSS FIGHT4", -7},
       R"({"status":"fail","progression":"BOSS FIGHT4","score":-7})"},
      // Names are escaped, never spliced into the line.
      {{ProgressionStatus::Start, "a\"b\\c\n", 1},
       R"({"status":"start","progression":"a\"b\\c\n","score":1})"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.event.ToJson(), c.json);
}

TEST(ProgressionEventTest, InvalidUtf8NameDoesNotThrow) {
  // The byte 0xff never occurs in valid UTF-8, and a strict JSON writer would throw on it. The
  // test asks only that a line with the right status comes out, leaving open what replaces the
  // byte.
  ProgressionEvent e{ProgressionStatus::Start, std::string("Level\xff"), 0};
  std::string json;
  EXPECT_NO_THROW(json = e.ToJson());
  EXPECT_NE(json.find("\"status\":\"start\""), std::string::npos);
}

TEST(AnalyticsTest, InitializeRunsOnce) {
  // Counts calls of the OnInitialize hook, which the base class's Initialize must run the first
  // time only.
  struct Counting final : Analytics {
    int inits = 0;
    void RequestTrackingAuthorization(TrackingListener) override {}
    void OnInitialize() override { ++inits; }
    void Deliver(const ProgressionEvent&) override {}
  } analytics;
  EXPECT_FALSE(analytics.IsInitialized());
  analytics.Initialize();
  analytics.Initialize();
  EXPECT_TRUE(analytics.IsInitialized());
  EXPECT_EQ(analytics.inits, 1);
}

TEST(AnalyticsTest, EventsAreKeptInOrder) {
  AnalyticsDouble analytics;
  analytics.AddProgressionEvent(ProgressionStatus::Start, "Level2", 10);
  analytics.AddProgressionEvent(ProgressionStatus::Fail, "Level2", 12);
  const std::vector<ProgressionEvent> expected = {{ProgressionStatus::Start, "Level2", 10},
                                                  {ProgressionStatus::Fail, "Level2", 12}};
  EXPECT_EQ(analytics.Events(), expected);
}

TEST(AnalyticsTest, MemoryKeepsTheNewestEventsAndTheFileKeepsThemAll) {
  TempFolder dir;
  LocalAnalytics analytics(dir.path());
  analytics.Initialize();
  // Ten events more than memory holds: numbers 0 to 9 drop out, so the front is Level10 and the
  // back has score n - 1.
  const int n = static_cast<int>(Analytics::kEventHistory) + 10;
  for (int i = 0; i < n; ++i)
    analytics.AddProgressionEvent(ProgressionStatus::Start, "Level" + std::to_string(i), i);
  ASSERT_EQ(analytics.Events().size(), Analytics::kEventHistory);
  EXPECT_EQ(analytics.Events().front().progression, "Level10");
  EXPECT_EQ(analytics.Events().back().score, n - 1);
  // The backend is still alive here, so every line must already have been written out and not be
  // waiting in a buffer for the destructor.
  std::ifstream in(analytics.FilePath());
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, n);
}

TEST(AnalyticsDoubleTest, TrackingAnswerCanWaitForTheTest) {
  AnalyticsDouble analytics;
  // Holds the callback back until AnswerTracking, as a player does who takes time over the prompt.
  analytics.deferTrackingAnswer = true;
  analytics.trackingOutcome = TrackingAuthorization::Denied;
  std::vector<TrackingAuthorization> answers;
  analytics.RequestTrackingAuthorization([&](TrackingAuthorization a) { answers.push_back(a); });
  EXPECT_EQ(analytics.TrackingRequests(), 1);
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(analytics.AnswerTracking());
  // The listener is used up by the first answer, so this call returns false and the list below has
  // one entry.
  EXPECT_FALSE(analytics.AnswerTracking());  // answered once only
  EXPECT_EQ(answers, std::vector<TrackingAuthorization>{TrackingAuthorization::Denied});
}

TEST(LocalAnalyticsTest, AppendsOneJsonLinePerEvent) {
  TempFolder dir;
  {
    LocalAnalytics analytics(dir.path());
    analytics.Initialize();
    analytics.AddProgressionEvent(ProgressionStatus::Start, "Level0", 0);
    analytics.AddProgressionEvent(ProgressionStatus::Complete, "Level0", 5);
    EXPECT_EQ(analytics.FilePath(), dir.path() / "analytics.jsonl");
  }
  // A later session appends; nothing written before is lost.
  LocalAnalytics again(dir.path());
  // This session never calls Initialize, yet its event must still reach the file.
  again.AddProgressionEvent(ProgressionStatus::Fail, "Level1", 5);
  EXPECT_EQ(ReadLines(dir.path() / "analytics.jsonl"),
            (std::vector<std::string>{R"({"status":"start","progression":"Level0","score":0})",
                                      R"({"status":"complete","progression":"Level0","score":5})",
                                      R"({"status":"fail","progression":"Level1","score":5})"}));
  // Events() holds only what this object was given; the two lines of the earlier session are in
  // the file but are not loaded.
  EXPECT_EQ(again.Events().size(), 1u);
}

TEST(LocalAnalyticsTest, CreatesAMissingDataFolder) {
  TempFolder dir;
  // Two levels are absent, so creating only the last folder would not be enough.
  LocalAnalytics analytics(dir.path() / "new" / "data");
  analytics.AddProgressionEvent(ProgressionStatus::Start, "Level0", 0);
  EXPECT_EQ(ReadLines(dir.path() / "new" / "data" / "analytics.jsonl").size(), 1u);
}

TEST(LocalAnalyticsTest, UnwritableFileWarnsOnceAndKeepsEvents) {
  TempFolder dir;
  // The data folder is a plain file: nothing can be written below it.
  const fs::path blocker = dir.path() / "not-a-folder";
  std::ofstream(blocker) << "x";
  LogCapture log;
  LocalAnalytics analytics(blocker);
  // Each of the three events meets the same failing file, but only one may warn, or a long run
  // would flood the log.
  for (int i = 0; i < 3; ++i) analytics.AddProgressionEvent(ProgressionStatus::Start, "Level0", i);
  EXPECT_EQ(analytics.Events().size(), 3u);
  int warnings = 0;
  for (const LogLine& l : log.Lines())
    if (l.level == LogLevel::Warning) {
      ++warnings;
      EXPECT_NE(l.text.find("analytics.jsonl"), std::string::npos) << l.text;
    }
  EXPECT_EQ(warnings, 1);
}

TEST(LocalAnalyticsTest, WithoutDataFolderEventsStayInMemory) {
  LogCapture log;
  // Built without a folder, the backend has no file to write, which counts as normal and so logs
  // nothing.
  LocalAnalytics analytics;
  analytics.AddProgressionEvent(ProgressionStatus::Start, "Level0", 0);
  EXPECT_TRUE(analytics.FilePath().empty());
  EXPECT_EQ(analytics.Events().size(), 1u);
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST(LocalAnalyticsTest, DesktopHasNoTrackingPromptAndAnswersAtOnce) {
  LocalAnalytics analytics;
  int answers = 0;
  analytics.RequestTrackingAuthorization([&](TrackingAuthorization a) {
    ++answers;
    EXPECT_EQ(a, TrackingAuthorization::NotDetermined);
  });
  // The count is checked outside the callback because the expectation inside it would pass
  // unnoticed if the callback never ran.
  EXPECT_EQ(answers, 1);
}

TEST(ServicesAnalyticsTest, DefaultBackendFollowsTheDataFolder) {
  TempFolder dir;
  Runtime rt;
  Services& services = Services::Get();
  Analytics& analytics = services.analytics();
  ASSERT_NE(dynamic_cast<LocalAnalytics*>(&analytics), nullptr);
  // The app learns the data folder after the backend exists.
  services.SetDataFolder(dir.path());
  // Uses the reference taken before the folder was set, so the existing backend must pick up the
  // change; replacing it with a new one would leave this reference dangling.
  analytics.AddProgressionEvent(ProgressionStatus::Start, "Level0", 0);
  EXPECT_EQ(ReadLines(dir.path() / "analytics.jsonl").size(), 1u);
}

TEST(ServicesAnalyticsTest, EachRuntimeHasItsOwnServices) {
  {
    // The inner scope ends this Runtime, and its services with it, before the next one is built.
    Runtime rt;
    auto& installed = Services::Get().Install(std::make_unique<AnalyticsDouble>());
    EXPECT_EQ(&Services::Get().analytics(), &installed);
    installed.AddProgressionEvent(ProgressionStatus::Start, "Level0", 0);
  }
  Runtime rt;
  EXPECT_TRUE(Services::Get().analytics().Events().empty());
  // The double went away with its Runtime, so the new one starts with a default backend again.
  EXPECT_EQ(dynamic_cast<AnalyticsDouble*>(&Services::Get().analytics()), nullptr);
}

}  // namespace
}  // namespace engine
