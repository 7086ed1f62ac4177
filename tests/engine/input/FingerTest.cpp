// Fingers from touch and mouse: the events of a frame, movement, taps and
// what is ignored.
#include "tests/engine/input/InputFixture.h"

#include <cmath>

namespace engine::test {
namespace {

// Coordinates are fractions of the window from 0 to 1, as SDL reports touches, not pixels.
SDL_Event Touch(Uint32 type, long long device, long long id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Coordinates are in window points. SDL_Event is a union whose motion and button members have
// different layouts, so only the member that belongs to the type may be filled. The button
// argument has no effect on motion events.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
  }
  return e;
}

TEST_F(InputFixture, ADragReportsDownThenEveryFrameItsMovementThenUp) {
  // Injected events wait until the next Frame() applies them. The frame of the press reports a
  // movement of zero as well as the press.
  In().InjectFingerDown(0, Vec2(100, 600));
  Frame();
  EXPECT_EQ(log->Take(), (Lines{"down 0 (100,600)", "set 0 d(0,0)"}));
  Frame();
  EXPECT_EQ(log->Take(), (Lines{"set 0 d(0,0)"}));  // held still: still reported
  In().InjectFingerMove(0, Vec2(130, 600));
  In().InjectFingerMove(0, Vec2(160, 610));  // two moves in one frame add up
  Frame();
  // The movement is measured from the previous frame's position: 160 - 100 and 610 - 600.
  EXPECT_EQ(log->Take(), (Lines{"set 0 d(60,10)"}));
  In().InjectFingerUp(0, Vec2(160, 610));
  Frame();
  // The frame of the lift reports no movement line, and the finger is gone by the next frame.
  EXPECT_EQ(log->Take(), (Lines{"up 0"}));
  Frame();
  EXPECT_TRUE(log->Take().empty());
  EXPECT_EQ(In().FingerCount(), 0);
}

struct TapCase {
  const char* name;
  int holdFrames;  // frames between down and up
  float travel;    // pixels moved before lifting
  bool tap;
  // Lets GoogleTest print the case name instead of the raw bytes of the struct.
  friend void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }
};

class TapTest : public InputFixture, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapTest, TapIsAShortPressWithLittleMovement) {
  const TapCase& c = GetParam();
  In().InjectFingerDown(0, Vec2(300, 300));
  Frame();
  if (c.travel > 0) In().InjectFingerMove(0, Vec2(300 + c.travel, 300));
  // The press is applied one frame before these and the lift one frame after them, so a hold of 14
  // frames lifts 15/60 = 0.25 seconds after the press.
  Frame(c.holdFrames);
  In().InjectFingerMove(0, Vec2(300, 300));  // back where it started: the stray still counts
  In().InjectFingerUp(0, Vec2(300, 300));
  Frame();
  const Lines lines = log->Take();
  // Stops the test here, because back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), c.tap ? "up 0 tap" : "up 0") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Gestures, TapTest,
                         ::testing::Values(TapCase{"quick", 3, 0, true},
                                           TapCase{"quick with a jiggle", 3, 12, true},
                                           TapCase{"quick drag", 3, 60, false},
                                           TapCase{"long press", 30, 0, false},
                                           TapCase{"at the time limit", 14, 0, true}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in parameter
                           // names, so the spaces have to go.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

TEST_F(InputFixture, ADownAndUpInOneFrameIsATap) {
  In().InjectFingerDown(0, Vec2(50, 50));
  In().InjectFingerUp(0, Vec2(50, 50));
  Frame();
  // No movement line appears between the two, since the finger is already lifted when movements
  // would be reported.
  EXPECT_EQ(log->Take(), (Lines{"down 0 (50,50)", "up 0 tap"}));
}

TEST_F(InputFixture, TheTapSlopGrowsWithTheDpiScale) {
  // At scale 1 the 30 pixels would be a drag; at scale 2 the limit of 20 doubles to 40 and they
  // still count as a tap.
  Screen::Set(1440, 2560, 2.0f);
  In().InjectFingerDown(0, Vec2(100, 100));
  In().InjectFingerMove(0, Vec2(130, 100));  // 30 px: more than 20, less than 40
  Frame();
  In().InjectFingerUp(0, Vec2(130, 100));
  Frame();
  EXPECT_EQ(log->Take().back(), "up 0 tap");
}

TEST_F(InputFixture, FingersTakeTheLowestFreeIndex) {
  In().InjectFingerDown(7, Vec2(10, 10));
  In().InjectFingerDown(3, Vec2(20, 20));
  Frame();
  // Indices follow the order of arrival, not the device's ids: id 7 gets 0 and id 3 gets 1.
  EXPECT_EQ(log->Take(), (Lines{"down 0 (10,10)", "down 1 (20,20)", "set 0 d(0,0)", "set 1 d(0,0)"}));
  In().InjectFingerUp(7, Vec2(10, 10));
  Frame();
  // Finger 1 keeps its index when 0 is freed. Movements are reported before lifts, whatever the
  // index.
  EXPECT_EQ(log->Take(), (Lines{"set 1 d(0,0)", "up 0 tap"}));
  In().InjectFingerDown(9, Vec2(30, 30));
  Frame();
  // The new finger takes the freed 0 and is reported before the older finger 1, because movements
  // go by index.
  EXPECT_EQ(log->Take(), (Lines{"down 0 (30,30)", "set 0 d(0,0)", "set 1 d(0,0)"}));
  EXPECT_EQ(In().FingerCount(), 2);
  ASSERT_NE(In().FindFinger(1), nullptr);
  EXPECT_EQ(In().FindFinger(1)->StartScreenPosition(), Vec2(20, 20));
}

TEST_F(InputFixture, TouchPositionsAreScaledToScreenPixels) {
  In().HandleSdlEvent(Touch(SDL_FINGERDOWN, 1, 42, 0.5f, 0.25f));
  Frame();
  // 0.5 × 720 = 360 and 0.25 × 1280 = 320.
  EXPECT_EQ(log->Take().front(), "down 0 (360,320)");
  EXPECT_EQ(InputSystem::ScreenSize(), Vec2(720, 1280));
}

TEST_F(InputFixture, TheMouseIsFingerZeroWhileNoTouchIsDown) {
  Screen::Set(1440, 2560, 2.0f);
  In().HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
  Frame();
  EXPECT_EQ(log->Take(), (Lines{"down 0 (200,400)", "set 0 d(0,0)"}));  // window points × DPI scale
  ASSERT_NE(In().FindFinger(0), nullptr);
  EXPECT_TRUE(In().FindFinger(0)->IsMouse());
  In().HandleSdlEvent(Mouse(SDL_MOUSEMOTION, 110, 200));
  Frame();
  // A step of 10 window points is 20 pixels at DPI scale 2.
  EXPECT_EQ(log->Take(), (Lines{"set 0 d(20,0)"}));
  In().HandleSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 110, 200));
  Frame();
  log->Take();

  // With a touch down, the mouse waits.
  In().InjectFingerDown(0, Vec2(500, 500));
  Frame();
  log->Take();
  In().HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
  Frame();
  EXPECT_EQ(log->Take(), (Lines{"set 0 d(0,0)"}));
  // The press is dropped, not given the next free index.
  EXPECT_EQ(In().FingerCount(), 1);
}

TEST_F(InputFixture, SyntheticAndForeignEventsAreIgnored) {
  // SDL can synthesize mouse events from touches and touches from the mouse, marking them with
  // reserved ids. Accepting them would count one press twice.
  In().HandleSdlEvent(
      Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));   // mouse made from touch
  In().HandleSdlEvent(Touch(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.1f, 0.1f));  // touch made from mouse
  In().HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
  In().HandleSdlEvent(Touch(SDL_FINGERUP, 1, 5, 0.1f, 0.1f));      // up without down
  In().HandleSdlEvent(Touch(SDL_FINGERMOTION, 1, 5, 0.1f, 0.1f));  // move without down
  In().HandleSdlEvent(Touch(SDL_FINGERDOWN, 1, 6, NAN, 0.1f));     // broken coordinates
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  In().HandleSdlEvent(quit);
  Frame();
  // Everything above went into the same frame, so an empty log covers it all.
  EXPECT_TRUE(log->Take().empty());
  EXPECT_EQ(In().FingerCount(), 0);
}

TEST_F(InputFixture, LosingFocusLiftsEveryFingerAndKey) {
  In().InjectFingerDown(0, Vec2(10, 10));
  In().InjectKeyDown(Key::N);
  Frame();
  log->Take();
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  In().HandleSdlEvent(focus);
  Frame();
  // Held still for a single frame, this finger would otherwise qualify as a tap. Losing focus must
  // not trigger a tap's action.
  EXPECT_EQ(log->Take(), (Lines{"up 0"}));  // never a tap
  EXPECT_FALSE(In().GetKey(Key::N));
  // The key counts as released in the ordinary way, so code waiting for the release still sees it.
  EXPECT_TRUE(In().GetKeyUp(Key::N));
}

TEST_F(InputFixture, TheOverInterfaceTestAsksTheInstalledQuery) {
  EXPECT_FALSE(In().IsOverUi(Vec2(10, 10)));               // nothing installed: never
  In().SetOverUiQuery([](Vec2 p) { return p.y > 1000; });  // a bottom bar
  EXPECT_TRUE(In().IsOverUi(Vec2(10, 1100)));
  In().InjectFingerDown(0, Vec2(10, 1100));
  In().InjectFingerDown(1, Vec2(10, 100));
  Frame();
  EXPECT_TRUE(In().FindFinger(0)->StartedOverGui());
  EXPECT_FALSE(In().FindFinger(1)->StartedOverGui());
  In().InjectFingerMove(0, Vec2(10, 500));
  Frame();
  // Where the press began is fixed at the press, while IsOverGui() follows the finger: 500 is
  // above the bar that starts past 1000.
  EXPECT_TRUE(In().FindFinger(0)->StartedOverGui());
  EXPECT_FALSE(In().FindFinger(0)->IsOverGui());
}

TEST_F(InputFixture, AgesCountRealTime) {
  rt_.time().timeScale = 0.2f;  // slow motion does not slow fingers
  In().InjectFingerDown(0, Vec2(1, 1));
  Frame(31);
  // The age is 0 in the frame of the press, so 31 frames make 30/60 = 0.5 seconds. Scaled time
  // would give 0.1.
  EXPECT_NEAR(In().FindFinger(0)->Age(), 0.5f, 1e-3f);
}

TEST_F(InputFixture, KeysArePressedForOneFrameAndHeldUntilReleased) {
  In().InjectKeyDown(Key::N);
  Frame();
  EXPECT_TRUE(In().GetKeyDown(Key::N));
  EXPECT_TRUE(In().GetKey(Key::N));
  EXPECT_FALSE(In().GetKeyDown(Key::B));
  // A held key makes the system send further key-down events with repeat set. They must not read
  // as a new press, though the key stays held.
  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  repeat.key.keysym.sym = SDLK_n;
  repeat.key.repeat = 1;
  In().HandleSdlEvent(repeat);
  Frame();
  EXPECT_FALSE(In().GetKeyDown(Key::N));
  EXPECT_TRUE(In().GetKey(Key::N));
  In().InjectKeyUp(Key::N);
  Frame();
  EXPECT_TRUE(In().GetKeyUp(Key::N));
  EXPECT_FALSE(In().GetKey(Key::N));
  Frame();
  EXPECT_FALSE(In().GetKeyUp(Key::N));
  EXPECT_FALSE(In().GetKey(Key::None));
}

TEST_F(InputFixture, KeyNamesAndSdlCodesRoundTrip) {
  for (Key k : {Key::N, Key::B, Key::E, Key::Z, Key::Num7, Key::Space, Key::Escape, Key::Left}) {
    EXPECT_EQ(KeyFromSdl(KeyToSdl(k)), k) << KeyName(k);
    EXPECT_EQ(KeyFromName(KeyName(k)), k);
  }
  // Names are matched without regard to case; unknown names and unmapped SDL codes give Key::None.
  EXPECT_EQ(KeyFromName("n"), Key::N);
  EXPECT_EQ(KeyFromName("escape"), Key::Escape);
  EXPECT_EQ(KeyFromName("Nope"), Key::None);
  EXPECT_EQ(KeyFromSdl(SDLK_F13), Key::None);
}

TEST_F(InputFixture, HandlersThatStopListeningHearNothingMore) {
  In().InjectFingerDown(0, Vec2(1, 1));
  Frame();
  log->Take();
  // Disabling unsubscribes the log. The earlier lines were taken first, so anything found
  // afterwards could only come from the lift.
  log->SetEnabled(false);
  In().InjectFingerUp(0, Vec2(1, 1));
  Frame();
  EXPECT_TRUE(log->lines.empty());
}

}  // namespace
}  // namespace engine::test
