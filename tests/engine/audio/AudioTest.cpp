/*
 * Drives the audio engine with synthesised clips and checks what can be heard, timed and counted.
 * A test puts a source on a new object, starts it, steps the runtime through short frames and then
 * reads its play state and position. Expected positions are sums of frame times, not of wall-clock
 * time, so the tests run faster than the sounds last. The device is reached through a static
 * accessor and outlives a single test, so the test that makes it fail has to reopen it at the end.
 */
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SynthSounds.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace engine::test {

// CI has no sound card: OpenAL Soft's null backend plays into nothing.
const bool kNullDriver = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

class AudioTest : public ::testing::Test {
 protected:
  // Gives a silent source with its clip set; the test starts it. The pointer is not owned by the
  // caller and is good only while its object lives.
  AudioSource* Source(const char* clip) {
    auto* s = GameObject::Create("Audio")->AddComponent<AudioSource>();
    s->SetClip(std::string(clip));
    return s;
  }
  // Runs whole frames of 0.05 s, rounding up: 0.17 s becomes four frames, or 0.2 s. The small
  // margin keeps rounding in the float sum from adding a frame, so 0.1 s stays at two.
  void Advance(float seconds) {
    for (float t = 0; t < seconds - 1e-6f; t += 0.05f) rt.Frame(0.05f);
  }
  Runtime rt;
};

TEST_F(AudioTest, TheTenGameSoundsAreMadeByCode) {
  // The list also holds the music, which has its own test, so the loop below covers ten of the
  // eleven.
  ASSERT_EQ(SynthSounds::Names().size(), 11u) << "the ten sounds and the music";
  std::set<size_t> lengths;
  for (std::string_view name : {"Slice", "BossSlice", "FinalSlice", "CoinSack", "Damage", "Pickup", "Boing",
                                "Jump", "Win", "Upgrade"}) {
    auto clip = AudioClip::Find(name);
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(clip->name(), name);
    EXPECT_EQ(clip->sampleRate(), 44100);
    EXPECT_GT(clip->length(), 0.1f) << name;
    EXPECT_LT(clip->length(), 1.5f) << name;
    int peak = 0;
    double energy = 0;
    for (int16_t s : clip->samples()) {
      // Widened to int first, since the magnitude of -32768 does not fit in 16 bits; as 32768 it
      // fails the clipping check.
      peak = std::max(peak, std::abs(int(s)));
      // Summed as double because three full-scale squares already overflow a 32-bit int.
      energy += double(s) * s;
    }
    EXPECT_GT(peak, 16000) << name;                            // clearly audible
    EXPECT_LT(peak, 32767) << name;                            // never clipped
    EXPECT_LT(std::abs(clip->samples().back()), 200) << name;  // ends without a click
    // A fingerprint of length and loudness, so that sounds of equal length can still differ. For
    // example, 9702 samples with a mean square of 1234567 give 9702567.
    lengths.insert(clip->sampleCount() * 1000 + size_t(energy / clip->sampleCount()) % 1000);
    EXPECT_EQ(AudioClip::Find(name), clip);  // made once
  }
  EXPECT_EQ(lengths.size(), 10u);  // ten different sounds
}

TEST_F(AudioTest, TheMusicIsALoopThatJoinsWithoutAClick) {
  auto clip = AudioClip::Find("Music");
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->length(), 8.0f, 0.01f);
  const auto& s = clip->samples();
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
  EXPECT_GT(peak, 12000);
  EXPECT_LT(peak, 32767);
  // Quiet at both ends: the last sample runs into the first when it loops.
  EXPECT_LT(std::abs(int(s.back()) - int(s.front())), 400);
  // The join check alone would pass for ends at 12000 and 12100, so the level itself is bounded
  // too.
  EXPECT_LT(std::abs(int(s.back())), 400);
  EXPECT_EQ(AudioClip::Find("NoSuchSound"), nullptr);
}

// Exact float equality: noise seeded differently on each call, or state kept between calls, would
// fail here.
TEST_F(AudioTest, SynthesisIsRepeatable) {
  std::vector<float> a, b;
  int ra = 0, rb = 0;
  ASSERT_TRUE(SynthSounds::Make("CoinSack", a, ra));
  ASSERT_TRUE(SynthSounds::Make("CoinSack", b, rb));
  EXPECT_EQ(a, b);
  EXPECT_FALSE(SynthSounds::Make("coinsack", a, ra));  // names are exact
}

TEST_F(AudioTest, PlaysStopsAndEndsWithTheNullDevice) {
  ASSERT_TRUE(AudioDevice::Get().IsOpen()) << "ALSOFT_DRIVERS=null should give a device";
  AudioSource* s = Source("Jump");
  const float len = s->clip()->length();
  EXPECT_NEAR(len, 0.3f, 0.001f);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  rt.Frame(0.05f);
  Advance(0.1f);
  EXPECT_TRUE(s->isPlaying());
  // One frame and then two more make 0.15 s. The tolerance is far below a frame, so a skipped or
  // doubled frame fails.
  EXPECT_NEAR(s->time(), 0.15f, 0.011f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  // Stop rewinds, so the next Play starts from the beginning and needs the full length again.
  EXPECT_EQ(s->time(), 0.0f);
  s->Play();
  Advance(len + 0.05f);
  EXPECT_FALSE(s->isPlaying());  // a clip that is not looped ends by itself
}

TEST_F(AudioTest, LoopAndPitch) {
  AudioSource* s = Source("Pickup");
  s->loop = true;
  s->Play();
  Advance(1.0f);
  EXPECT_TRUE(s->isPlaying());
  // The position of a looped source wraps within the clip; it is not the total time since Play.
  EXPECT_LT(s->time(), s->clip()->length());
  AudioSource* fast = Source("Win");
  fast->pitch = 2.0f;
  fast->Play();
  // At double pitch the clip is used up in half its length; the extra 0.05 s carries it past the
  // end.
  Advance(fast->clip()->length() / 2 + 0.05f);
  EXPECT_FALSE(fast->isPlaying());
}

TEST_F(AudioTest, PausedListenerHoldsAllButPauseIgnoringSources) {
  AudioSource* held = Source("Win");
  AudioSource* free = Source("Win");
  free->ignoreListenerPause = true;
  held->Play();
  free->Play();
  rt.Frame(0.05f);
  AudioListener::SetPause(true);
  // Longer than the 1.5 s limit that the sounds are held to above, so the unpaused source must
  // finish.
  Advance(2.0f);
  EXPECT_TRUE(held->isPlaying());
  EXPECT_NEAR(held->time(), 0.05f, 0.011f);
  EXPECT_FALSE(free->isPlaying());  // it played on and ended
  AudioListener::SetPause(false);
  Advance(0.2f);
  // Resumes from the held 0.05 s and adds 0.2 s; the paused 2 s do not count.
  EXPECT_NEAR(held->time(), 0.25f, 0.011f);
}

// Sources are destroyed while they play (a zombie cut mid-sound, a scene
// load): the OpenAL source is freed and the mixer forgets it.
TEST_F(AudioTest, SourcesDestroyedWhilePlayingLeaveNothingBehind) {
  AudioSource* looping = Source("Win");
  looping->loop = true;
  looping->Play();
  AudioSource* temp = AudioSource::PlayTemporary(*looping);
  ASSERT_NE(temp, nullptr);
  rt.Frame(0.05f);
  ASSERT_TRUE(looping->isPlaying());
  const size_t before = AudioSystem::Current().sources().size();
  // One object goes at once and the other through the deferred Destroy, so both ways must take the
  // source off the mixer's list. The frames that follow let the deferred one happen.
  rt.DestroyImmediate(looping->gameObject());
  rt.Destroy(temp->gameObject());
  Advance(0.2f);
  EXPECT_EQ(AudioSystem::Current().sources().size(), before - 2);
  AudioSource* fresh = Source("Slice");
  fresh->Play();
  rt.Frame(0.05f);
  EXPECT_TRUE(fresh->isPlaying()) << "a new source plays after the old ones went";
}

TEST_F(AudioTest, TemporarySourcesOverlapAndGoAway) {
  AudioSource* row = Source("Slice");
  row->volume = 0.5f;
  AudioSource* a = AudioSource::PlayTemporary(*row);
  rt.Frame(0.05f);
  AudioSource* b = AudioSource::PlayTemporary(*row);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->isPlaying() && b->isPlaying());
  EXPECT_FLOAT_EQ(b->volume, 0.5f);
  EXPECT_FALSE(row->isPlaying());
  // The raw pointers dangle once the temporary objects are destroyed; a Ref turns false instead.
  Ref<AudioSource> ra = a, rb = b;
  const float len = row->clip()->length();  // 0.22 s
  // Four frames: the first source, one frame ahead, reaches 0.25 s and is past 0.22 s, while the
  // second is at 0.20 s and still playing.
  Advance(len - 0.05f);
  EXPECT_FALSE(ra);  // the first is gone after its length
  EXPECT_TRUE(rb);
  Advance(0.1f);
  EXPECT_FALSE(rb);
  EXPECT_EQ(AudioSystem::Current().sources().size(), 1u);  // only the row's own source
  AudioSource* none = GameObject::Create("NoClip")->AddComponent<AudioSource>();
  EXPECT_EQ(AudioSource::PlayTemporary(*none), nullptr);
}

TEST_F(AudioTest, FieldsReachThePlayingSound) {
  AudioSource* s = Source("Win");
  s->Play();
  const ALuint al = s->alSource();
  ASSERT_NE(al, 0u);
  ALint state = 0;
  alGetSourcei(al, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  s->volume = 0.25f;
  s->pitch = 1.5f;
  s->loop = true;
  // The fields are plain members, so a change reaches OpenAL when a frame runs. The pause and the
  // stop below are checked without a frame in between.
  rt.Frame(0.02f);
  ALfloat gain = 0, pitch = 0;
  ALint looping = 0;
  alGetSourcef(al, AL_GAIN, &gain);
  alGetSourcef(al, AL_PITCH, &pitch);
  alGetSourcei(al, AL_LOOPING, &looping);
  EXPECT_FLOAT_EQ(gain, 0.25f);
  EXPECT_FLOAT_EQ(pitch, 1.5f);
  EXPECT_EQ(looping, AL_TRUE);
  AudioListener::SetPause(true);
  alGetSourcei(al, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PAUSED);
  AudioListener::SetPause(false);
  s->Stop();
  alGetSourcei(al, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_STOPPED);
}

TEST_F(AudioTest, WithoutADeviceTheGameRunsSilentWithOneWarning) {
  LogCapture log;
  EXPECT_FALSE(AudioDevice::Get().Reopen("no such sound device"));
  // The second failure must not log again, which the count of one below checks.
  EXPECT_FALSE(AudioDevice::Get().Reopen("no such sound device"));
  EXPECT_EQ(log.CountContaining("no sound device"), 1);
  AudioSource* s = Source("Boing");
  s->Play();
  // Without a device the source still keeps time by frames, so code that waits for a sound to end
  // is not stuck.
  EXPECT_TRUE(s->isPlaying());
  Advance(s->clip()->length() + 0.05f);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(AudioDevice::Get().Reopen());  // back to the null device for the other tests
}

TEST_F(AudioTest, ClipsSaveAsWav) {
  const auto path = std::filesystem::temp_directory_path() / "sawdash_audio_test.wav";
  auto clip = AudioClip::Find("Pickup");
  ASSERT_TRUE(clip->SaveWav(path));
  // A 44-byte header, then two bytes for each 16-bit sample: 9702 samples would give 19448 bytes.
  EXPECT_EQ(std::filesystem::file_size(path), 44 + clip->sampleCount() * 2);
  std::filesystem::remove(path);
  EXPECT_FALSE(clip->SaveWav("/nonexistent-dir/x.wav"));
}

}  // namespace engine::test
