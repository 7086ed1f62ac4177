// Scripted input: the text form, timing, and that it drives what real input drives.
#include "tests/engine/input/InputFixture.h"

#include "engine/core/Log.h"

namespace engine::test {
namespace {

TEST_F(InputFixture, AScriptDrivesTheSameEventsAsRealInput) {
  // Real input first: SDL events as a window would send them, frame by frame.
  auto touch = [&](Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = 11;
    // SDL touches are fractions of the window, so pixels are divided by the screen size: 360
    // becomes 0.5.
    e.tfinger.x = x / 720.0f;
    e.tfinger.y = y / 1280.0f;
    In().HandleSdlEvent(e);
  };
  auto key = [&](Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    In().HandleSdlEvent(e);
  };
  std::vector<bool> realKeys;
  // Six idle frames start at 0 to 5/60, so the press falls in the frame starting at 6/60 = 0.1,
  // the time the script gives it.
  Frame(6);
  touch(SDL_FINGERDOWN, 360, 900);
  Frame(3);
  touch(SDL_FINGERMOTION, 420, 900);
  Frame(3);
  touch(SDL_FINGERMOTION, 480, 890);
  key(SDL_KEYDOWN, SDLK_b);
  Frame();
  // Holds one entry, for the frame in which B goes down. The script's loop adds an entry for each
  // frame that reports a press, so equal lists mean it was seen exactly once.
  realKeys.push_back(In().GetKeyDown(Key::B));
  touch(SDL_FINGERUP, 480, 890);
  key(SDL_KEYUP, SDLK_b);
  Frame(3);
  const Lines real = log->Take();

  // The same through a script in a fresh runtime.
  Runtime rt;
  // Created after the second runtime, so this listener subscribes to that runtime's input system
  // and not to the fixture's.
  auto* scripted = GameObject::Create("Listener")->AddComponent<FingerLog>();
  InputScript script;
  ASSERT_TRUE(
      InputScript::Parse("# a drag to the right with key B\n"
                         "0.1 down 0 360 900\n"
                         "0.15 move 0 420 900\n"
                         "0.2 move 0 480 890\n"
                         "0.2 key B\n"
                         "0.2166 up 0 480 890\n"
                         "0.2166 keyup b\n",
                         "drag.script", script));
  InputSystem::Current().Play(script);
  std::vector<bool> scriptedKeys;
  // The same 6 + 3 + 3 + 1 + 3 frames as above. The lift at 0.2166 lies just under 13/60, so it
  // arrives in the frame after the last move.
  for (int i = 0; i < 16; ++i) {
    rt.Frame(kFrame);
    if (InputSystem::Current().GetKeyDown(Key::B)) scriptedKeys.push_back(true);
  }
  EXPECT_EQ(scripted->Take(), real);
  EXPECT_EQ(scriptedKeys, realKeys);
  EXPECT_FALSE(InputSystem::Current().IsPlaying());
  // Two empty logs would also be equal.
  EXPECT_FALSE(real.empty());
}

TEST_F(InputFixture, ScriptEventsArriveInTheFirstFrameAtOrAfterTheirTime) {
  Frame(10);  // times count from Play, not from the start
  InputScript script;
  script.Tap(0.05, Vec2(100, 100)).KeyDown(0.05, Key::E);
  In().Play(script);
  Frame(3);  // frames starting at 0, 1/60, 2/60 after Play
  EXPECT_TRUE(log->Take().empty());
  EXPECT_TRUE(In().IsPlaying());
  Frame();  // 3/60 = 0.05
  EXPECT_EQ(log->Take(), (Lines{"down 0 (100,100)", "set 0 d(0,0)"}));
  EXPECT_TRUE(In().GetKeyDown(Key::E));
  Frame(3);
  // The lift lands in the third frame after the press, and that frame reports no movement.
  EXPECT_EQ(log->Take(), (Lines{"set 0 d(0,0)", "set 0 d(0,0)", "up 0 tap"}));
}

TEST_F(InputFixture, DragAndTapHelpersBuildTimedEvents) {
  InputScript s;
  s.Drag(1.0, 0.5, Vec2(0, 0), Vec2(100, 0), 4);
  // One press, four moves and one lift. The moves divide the duration evenly, so the second is at
  // 1.0 + 0.5 × 2/4 = 1.25, halfway along.
  ASSERT_EQ(s.Events().size(), 6u);
  EXPECT_EQ(s.Events().front().kind, InputScriptEvent::Kind::FingerDown);
  EXPECT_DOUBLE_EQ(s.Events()[2].time, 1.25);
  EXPECT_EQ(s.Events()[2].position, Vec2(50, 0));
  EXPECT_EQ(s.Events().back().kind, InputScriptEvent::Kind::FingerUp);
  // Added out of order, kept in time order.
  InputScript t;
  // Events with equal times keep the order in which they were added. Otherwise B could be released
  // before it is pressed and stay held.
  t.KeyDown(2.0, Key::N).KeyDown(1.0, Key::B).KeyUp(1.0, Key::B);
  EXPECT_EQ(t.Events()[0].key, Key::B);
  EXPECT_EQ(t.Events()[1].kind, InputScriptEvent::Kind::KeyUp);
  EXPECT_EQ(t.Events()[2].key, Key::N);
}

TEST_F(InputFixture, BadScriptLinesAreSkippedWithTheirLineNumber) {
  // Has to exist before Parse() runs to catch its messages.
  LogCapture capture;
  InputScript s;
  EXPECT_FALSE(
      InputScript::Parse("0.1 down 0 10 10\n"
                         "soon down 0 10 10\n"
                         "0.2 down -1 10 10\n"
                         "0.3 move 0 10\n"
                         "0.4 key Nope\n"
                         "0.5 jump\n"
                         "-1 key N\n"
                         "0.6 up 0 10 nan\n"
                         "\n   # only a comment\n"
                         "0.7 up 0 10 10   # trailing comment\n",
                         "level3.script", s));
  // A bad line makes Parse() return false but does not stop it: the first and last lines still
  // become events.
  EXPECT_EQ(s.Events().size(), 2u);
  // Line numbers start at 1, and each bad line is reported once. The faults include negative times
  // and finger ids, a missing coordinate and a coordinate that is not a number.
  for (int line : {2, 3, 4, 5, 6, 7, 8})
    EXPECT_EQ(capture.CountContaining(fmt::format("level3.script: line {}:", line)), 1) << line;
  EXPECT_EQ(capture.CountContaining("unknown event \"jump\""), 1);
  InputScript empty;
  // Empty text is a valid script without events, not an error.
  EXPECT_TRUE(InputScript::Parse("", "empty.script", empty));
  EXPECT_TRUE(empty.Empty());
}

}  // namespace
}  // namespace engine::test
