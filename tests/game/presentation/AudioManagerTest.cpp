// The sound table: play by name, overlapping temporary sources, the missing
// name, and a reloaded scene's copy silencing the live manager.
#include "game/presentation/AudioManager.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

// Each load builds a new manager with the same three rows, so loading scene 0 again puts a second
// copy beside the surviving first one. The constructor does the first load, so tests start with a
// live manager.
class AudioManagerTest : public ::testing::Test {
 protected:
  AudioManagerTest() {
    rt.SetBuildList({"Gameplay"});
    rt.SetSceneLoader([this](int, engine::Scene& scene) {
      engine::GameObject* managers = rt.CreateObject("Managers", nullptr, &scene);
      // Placed under "Managers" on purpose: the first test checks that the manager detaches itself
      // from a parent.
      auto* audio = rt.CreateObject("AudioManager", managers->transform())->AddComponent<AudioManager>();
      audio->sounds = {Row("Slice", false), Row("Jump", true), Row("Win", false)};
      ++loads;
      return true;
    });
    rt.LoadSceneImmediate(0);
  }
  // Clip and name are the same string, so a test can look up the row and its clip with one word.
  // Volume 0.5 and pitch 1.25 are not 1, so a source that ignored its row would show.
  static Sound Row(const char* name, bool loop) {
    Sound s;
    s.clip = name;
    s.name = name;
    s.loop = loop;
    s.volume = 0.5f;
    s.pitch = 1.25f;
    return s;
  }
  // Counts the sources that carry a removal time. The rows' own sources are expected to have a
  // negative one and stay out of the count.
  int TemporarySources() {
    int n = 0;
    for (auto* src : rt.FindObjectsOfType<engine::AudioSource>())
      if (src->removeAt() >= 0) ++n;
    return n;
  }

  engine::Runtime rt;
  int loads = 0;
};

TEST_F(AudioManagerTest, TheFirstManagerSurvivesLoadsWithASourcePerRow) {
  AudioManager* live = AudioManager::instance.get();
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->transform()->parent(), nullptr) << "detached from its parent";
  EXPECT_EQ(live->gameObject()->scene(), &rt.persistentScene());
  const Sound* jump = live->Find("Jump");
  // The source check guards the dereferences below; ASSERT leaves the test here if the row or its
  // source is absent.
  ASSERT_TRUE(jump && jump->source);
  EXPECT_TRUE(jump->source->loop);
  EXPECT_FLOAT_EQ(jump->source->volume, 0.5f);
  EXPECT_FLOAT_EQ(jump->source->pitch, 1.25f);
  EXPECT_EQ(jump->source->clip(), engine::AudioClip::Find("Jump"));
  rt.LoadScene(0);
  rt.Frame(1.0f / 60.0f);  // the reload, at the end of the frame
  rt.Frame(1.0f / 60.0f);  // the copy's removal, at the end of the next
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(AudioManager::instance.get(), live);
  EXPECT_EQ(rt.FindObjectsOfType<AudioManager>().size(), 1u) << "the reloaded copy removed itself";
}

TEST_F(AudioManagerTest, ReloadStopsALoopingSound) {
  // "Jump" is the looping row, so it would not fall silent by itself; if it has stopped after the
  // reload, the reload stopped it.
  AudioManager::instance->Play("Jump");
  rt.Frame(1.0f / 60.0f);
  ASSERT_TRUE(AudioManager::instance->Find("Jump")->source->isPlaying());
  rt.LoadScene(0);
  rt.Frame(1.0f / 60.0f);
  EXPECT_FALSE(AudioManager::instance->Find("Jump")->source->isPlaying());
}

TEST_F(AudioManagerTest, SeparatePlaysOverlapAndTheirSourcesGoAfterTheClip) {
  // The second argument asks for a separate source. The two plays are 0.01 s apart, so the first
  // is still sounding when the second begins.
  AudioManager::instance->Play("Slice", true);
  rt.Frame(0.01f);
  AudioManager::instance->Play("Slice", true);
  rt.Frame(0.01f);
  EXPECT_EQ(TemporarySources(), 2);
  EXPECT_FALSE(AudioManager::instance->Find("Slice")->source->isPlaying())
      << "the row's own source stays quiet";
  // At pitch 1.25 a clip of 1 s is over after 0.8 s. The loop runs a second beyond that, leaving
  // time for the removal.
  const float length =
      engine::AudioClip::Find("Slice")->length() / 1.25f;  // played faster by the row's pitch
  for (float t = 0; t < length + 1.0f; t += 0.05f) rt.Frame(0.05f);
  EXPECT_EQ(TemporarySources(), 0);
}

TEST_F(AudioManagerTest, PlainPlayRestartsTheRowsOwnSource) {
  AudioManager::instance->Play("Win");
  rt.Frame(0.2f);
  const float into = AudioManager::instance->Find("Win")->source->time();
  EXPECT_GT(into, 0.0f);
  AudioManager::instance->Play("Win");
  // No frame runs between the second Play and this check, so a smaller time can only come from a
  // restart.
  EXPECT_LT(AudioManager::instance->Find("Win")->source->time(), into);
  AudioManager::instance->Stop("Win");
  EXPECT_FALSE(AudioManager::instance->Find("Win")->source->isPlaying());
}

TEST_F(AudioManagerTest, MissingNameLogsAndPlaysNothing) {
  // The capture is in place before the calls, and each missing name must give exactly one warning,
  // for Stop as well as for Play.
  engine::LogCapture log;
  AudioManager::instance->Play("slice");  // names are case-sensitive
  AudioManager::instance->Stop("Boing");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Sound:slice missing."), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Sound:Boing missing."), 1);
  EXPECT_EQ(TemporarySources(), 0);
}

}  // namespace
