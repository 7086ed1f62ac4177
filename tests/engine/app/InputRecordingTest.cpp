// The recording file: what it keeps, that it reads back to the same events
// and numbers, and that a bad line fails the read naming its line.
#include "engine/app/InputRecording.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/app/Recorder.h"
#include "engine/app/StateHash.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/WallClock.h"
#include "engine/input/InputSystem.h"
#include "engine/services/KeyValueStore.h"

namespace engine::test {
namespace {

using ::testing::HasSubstr;
using DeviceEvent = InputSystem::DeviceEvent;
using K = DeviceEvent::Kind;
using Change = InputRecording::FrameChange;

// A recording with frame time, screen, focus and pause changes and with touch, mouse, key and
// lift-all events. Its values are picked to be hard to write as text and read back, so keep the
// odd ones when extending it.
InputRecording Sample() {
  InputRecording r;
  // The last argument holds a space, quotes and a backslash, which only survive if the writer
  // escapes them and the reader undoes it.
  r.arguments = {"--autoplay", "--levels", "3", "--content=odd \"dir\"\\x"};
  r.clockMs = 1766634572123;
  // The string value has a line break, quotes and a '#'. Written raw, the break would split the
  // line in two and the '#' could be taken for a comment.
  r.store = {{"int", "COINS", "11"},
             {"float", "VOLUME", "0.1"},
             {"string", "is-Managers (GameData)-first-start", "line\nbreak \"quoted\" # not a comment"}};
  // 1/60 and 0.0123456789 have no exact float, so the text must carry enough digits (nine
  // significant ones do for a float) to give back the same bits.
  r.changes = {{1, Change::Kind::FrameTime, 1.0f / 60.0f},
               {1, Change::Kind::Screen, 0, 1080, 1920, 2.625f},
               {9, Change::Kind::Focus, 0, 0, 0, 1, false},
               {12, Change::Kind::Pause, 0, 0, 0, 1, true},
               {30, Change::Kind::FrameTime, 0.0123456789f}};
  auto touch = [](K kind, float x, float y) {
    DeviceEvent e{kind};
    e.device = InputSystem::kInjectedTouchDevice;
    e.id = 3;
    e.position = {x, y};
    return e;
  };
  DeviceEvent mouse{K::Move};
  mouse.mouse = true;
  mouse.position = {1.5f, 2.25f};
  DeviceEvent key{K::KeyDown};
  key.key = Key::N;
  DeviceEvent keyUp{K::KeyUp};
  keyUp.key = Key::Space;
  // Frames 6 and 8 hold two events each, whose order must be kept. The y of the Up event is the
  // next float after 700, about 700.00006; with six significant digits it would be written as 700
  // and read back as another number.
  r.inputs = {{5, touch(K::Down, 360.0f, 512.0f)},
              {6, touch(K::Move, 445.49997f, 511.99998f)},
              {6, touch(K::Up, 1.0f / 3.0f, std::nextafter(700.0f, 800.0f))},
              {7, mouse},
              {8, key},
              {8, keyUp},
              {10, DeviceEvent{K::LiftAll}}};
  r.ended = true;
  r.frames = 6100;
  r.hash = "8de0d3cc88435bcf";
  return r;
}

TEST(InputRecordingTest, TheTextReadsBackToTheSameRecordingBitForBit) {
  const InputRecording r = Sample();
  InputRecording back;
  std::string error;
  ASSERT_TRUE(InputRecording::Parse(r.Text(), "r.txt", back, error)) << error << "\n" << r.Text();
  EXPECT_EQ(back.arguments, r.arguments);
  EXPECT_EQ(back.clockMs, r.clockMs);
  EXPECT_EQ(back.store, r.store);
  EXPECT_EQ(back.changes, r.changes);
  EXPECT_EQ(back.inputs, r.inputs) << r.Text();
  EXPECT_TRUE(back.ended);
  EXPECT_EQ(back.frames, 6100);
  EXPECT_EQ(back.hash, r.hash);
  // Writing the parsed recording again also covers what the text holds but the comparisons above
  // do not name.
  EXPECT_EQ(back.Text(), r.Text());
}

TEST(InputRecordingTest, ACutShortRecordingReadsWithoutItsEnd) {
  InputRecording r = Sample();
  // Leaves the end line out of the text, although frames and hash are still set, as when a run
  // dies before it finishes. The comment and the blank line added below must be skipped without an
  // error.
  r.ended = false;
  InputRecording back;
  std::string error;
  ASSERT_TRUE(InputRecording::Parse(r.Text() + "# a comment\n\n", "r.txt", back, error)) << error;
  EXPECT_FALSE(back.ended);
  EXPECT_EQ(back.inputs.size(), r.inputs.size());
}

TEST(InputRecordingTest, ABadLineFailsTheReadNamingItsLine) {
  // Lines count from 1 and this header is the first, so a bad line right after it is reported as
  // r.txt:2.
  const std::string head = "sawdash-recording 1\n";
  struct Case {
    std::string text;
    // Only a part of the message is matched, so a case may give just its beginning.
    std::string error;
  } cases[] = {
      {"", "r.txt: empty, not a recording"},
      {"hello\n", "r.txt:1: not a recording"},
      {"sawdash-recording 2\n", "r.txt:1: recording version 2 (this build reads version 1)"},
      {head + "arg \"--autoplay\n", "r.txt:2: a quoted text is not closed"},
      {head + "clock soon\n", "r.txt:2: expected 'clock <ms since 1970>'"},
      {head + "store bool \"A\" \"1\"\n", "r.txt:2: expected 'store int|float|string"},
      {head + "5 down 1 0 360\n", "r.txt:2: expected '<frame> down <device> <finger> <x> <y>'"},
      {head + "5 down 1 0 360 nan5\n", "r.txt:2: expected '<frame> down"},
      {head + "5 key Banana\n", "r.txt:2: expected '<frame> key <key name>'"},
      {head + "5 wiggle\n", "r.txt:2: unknown event 'wiggle'"},
      {head + "0 lift\n", "r.txt:2: expected a frame number (1 or more)"},
      {head + "6 lift\n5 lift\n", "r.txt:3: frame 5 after frame 6"},
      {head + "5 dt -1\n", "r.txt:2: expected '<frame> dt <seconds>'"},
      {head + "5 screen 0 1280 1\n", "r.txt:2: expected '<frame> screen"},
      {head + "5 focus yes\n", "r.txt:2: expected '<frame> focus 0|1'"},
      {head + "end 10 abc\n1 lift\n", "r.txt:3: a line after the end line"},
      {head + "9 lift\nend 5 abc\n", "r.txt:3: expected 'end <frames run> <hash>'"},
  };
  for (const Case& c : cases) {
    InputRecording out;
    std::string error;
    EXPECT_FALSE(InputRecording::Parse(c.text, "r.txt", out, error)) << c.text;
    EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
  }
  std::string error;
  InputRecording out;
  // A file that cannot be opened has no line to name, so the message carries the path alone.
  EXPECT_FALSE(InputRecording::Load("/nonexistent/r.txt", out, error));
  EXPECT_EQ(error, "/nonexistent/r.txt: cannot be read");
}

TEST(InputRecordingTest, ARecordingKeepsHowTheRunPlaysNotWhereItsFilesGo) {
  // Both spellings of an option with a value are here. "--data-dir /e" must take the next word
  // with it and "--data-dir=/d" must not, or "--levels" would be lost. "--profile" has no value,
  // so dropping it must leave the word after it to be judged by itself. Of the 14 words, 5 remain.
  const std::vector<std::string> given = {
      "--headless", "--record",   "r.txt", "--autoplay", "--data-dir=/d", "--levels",     "3",
      "--profile",  "--data-dir", "/e",    "--seed=7",   "--replay=x",    "--screenshot", "s.png"};
  EXPECT_EQ(Recorder::KeptArguments(given),
            (std::vector<std::string>{"--headless", "--autoplay", "--levels", "3", "--seed=7"}));
}

// A recorder on a runtime of its own: the header holds the store and the
// clock it starts with, the events come with their frames, the end with the hash.
TEST(InputRecordingTest, TheRecorderWritesTheRunAsItGoes) {
  const auto file = std::filesystem::temp_directory_path() / "sawdash-recorder-test.txt";
  {
    Runtime rt;
    // Set before Start, so 42 is the value the header must show.
    rt.System<KeyValueStore>().SetInt("COINS", 42);
    AppOptions options;
    options.arguments = {"--autoplay", "--record", file.string()};
    Recorder& recorder = rt.System<Recorder>();
    ASSERT_TRUE(recorder.Start(file, options));
    ASSERT_TRUE(WallClock::PinnedStart().has_value()) << "the recorded run reads a pinned clock";
    rt.System<KeyValueStore>().SetInt("COINS", 43);  // after the start: not in the header
    auto& input = rt.System<InputSystem>();
    // Injected before the first BeforeFrame, so it belongs to frame 1, the first one able to see
    // it.
    input.InjectFingerDown(0, {360, 640});
    // BeforeFrame goes ahead of the Frame it describes and gets the same time step. What came in
    // since the last frame is put down under the number of the frame about to run.
    recorder.BeforeFrame(0.02f);
    rt.Frame(0.02f);
    recorder.BeforeFrame(0.02f);
    rt.Frame(0.02f);
    // Two frames have run by now, so this and the focus loss below are recorded for frame 3.
    input.InjectFingerUp(0, {360, 640});
    recorder.Focus(false);
    recorder.BeforeFrame(0.05f);
    rt.Frame(0.05f);
    // Taken after the last frame with nothing run since, so it has to equal the hash that Finish
    // writes.
    const std::string hash = Recorder::EndHash(rt);
    ASSERT_TRUE(recorder.Finish());
    EXPECT_FALSE(WallClock::PinnedStart().has_value());

    InputRecording r;
    std::string error;
    ASSERT_TRUE(InputRecording::Load(file, r, error)) << error;
    EXPECT_EQ(r.arguments, std::vector<std::string>{"--autoplay"});
    EXPECT_EQ(r.store, (std::vector<InputRecording::StoredValue>{{"int", "COINS", "42"}}));
    // Three frames give four changes: frame time and screen at frame 1, focus and the new frame
    // time at frame 3. Frame 2 repeats 0.02 and adds nothing, as an unchanged value is not written
    // again.
    ASSERT_EQ(r.changes.size(), 4u);
    EXPECT_EQ(r.changes[0], (Change{1, Change::Kind::FrameTime, 0.02f}));
    // Only the kind is compared, because the size is whatever the process's screen has at that
    // moment.
    EXPECT_EQ(r.changes[1].kind, Change::Kind::Screen);
    EXPECT_EQ(r.changes[2], (Change{3, Change::Kind::Focus, 0, 0, 0, 1, false}));
    EXPECT_EQ(r.changes[3], (Change{3, Change::Kind::FrameTime, 0.05f}));
    ASSERT_EQ(r.inputs.size(), 2u);
    EXPECT_EQ(r.inputs[0].frame, 1);
    EXPECT_EQ(r.inputs[0].event.kind, K::Down);
    EXPECT_EQ(r.inputs[1].frame, 3);
    EXPECT_EQ(r.inputs[1].event.kind, K::Up);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.frames, 3);
    EXPECT_EQ(r.hash, hash);
  }
  std::filesystem::remove(file);
}

TEST(InputRecordingTest, AFileThatCannotBeWrittenIsRefusedAtTheStart) {
  Runtime rt;
  // A refused start must leave nothing behind: neither a recorder that believes it is recording
  // nor a pinned clock, which later code in the process would read as the time.
  EXPECT_FALSE(rt.System<Recorder>().Start("/nonexistent/folder/r.txt", AppOptions{}));
  EXPECT_FALSE(rt.System<Recorder>().Recording());
  EXPECT_FALSE(WallClock::PinnedStart().has_value());
}

TEST(StateHashTest, EveryPositionBitAndStoredValueCounts) {
  Runtime rt;
  GameObject* a = rt.CreateObject("a", nullptr);
  rt.CreateObject("b", a->transform());
  // Builds a new StateHash per call, so a result depends only on the scene and store at that
  // moment and not on earlier calls.
  auto hash = [&] { return StateHash().AddScene(rt).AddStore(rt.System<KeyValueStore>()).Hex(); };
  const std::string first = hash();
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(hash(), first) << "the same state, the same hash";

  // The smallest positive float, about 1.4e-45. Any rounding on the way into the hash would turn
  // it into 0 and hide the move.
  a->transform()->SetPosition({0.0f, std::nextafter(0.0f, 1.0f), 0.0f});
  const std::string moved = hash();
  EXPECT_NE(moved, first) << "the smallest move changes it";
  // -0 and 0 compare equal but differ in their sign bit, so hashing the raw bits would tell apart
  // two positions that are the same.
  a->transform()->SetPosition({-0.0f, 0.0f, 0.0f});
  EXPECT_EQ(hash(), first) << "-0 is 0";
  a->SetActive(false);
  EXPECT_NE(hash(), first);
  // Switched back on so that the next difference can come only from the store.
  a->SetActive(true);
  rt.System<KeyValueStore>().SetInt("COINS", 1);
  const std::string stored = hash();
  EXPECT_NE(stored, first);
  // The same key and the same characters as the integer 1, so nothing but the type differs.
  rt.System<KeyValueStore>().SetString("COINS", "1");
  EXPECT_NE(hash(), stored) << "the type of a stored value counts";
  // Both sides join to "abc". The hash must also take in where one text ends, or neighbouring
  // values could trade characters unnoticed.
  EXPECT_NE(StateHash().Add("ab").Add("c").Hex(), StateHash().Add("a").Add("bc").Hex());
}

}  // namespace
}  // namespace engine::test
