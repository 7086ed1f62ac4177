/*
 * Turns finger events into lines of text that a test can compare as a whole, order included. A
 * test queues events through In(), applies them with Frame() and collects what was heard with
 * Take(). Both the log and In() reach the input system through InputSystem::Current(), so a
 * runtime has to exist first.
 */
#pragma once
// A runtime on a 720×1280 screen with 60 frames a second, and a behaviour
// that logs the finger events it hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/input/InputSystem.h"

namespace engine::test {

/// Subscribes while enabled, as the runner does; logs "down 0 (x,y)",
/// "set 0 d(dx,dy)", "up 0 tap".
class FingerLog final : public Behaviour {
  SAWDASH_COMPONENT(FingerLog)
 public:
  std::vector<std::string> lines;
  void OnEnable() override {
    auto& in = InputSystem::Current();
    in.onFingerDown.Add(this, &FingerLog::OnFingerDown);
    in.onFingerSet.Add(this, &FingerLog::OnFingerSet);
    in.onFingerUp.Add(this, &FingerLog::OnFingerUp);
  }
  // Each Remove must name the same object and method as its Add in OnEnable().
  void OnDisable() override {
    auto& in = InputSystem::Current();
    in.onFingerDown.Remove(this, &FingerLog::OnFingerDown);
    in.onFingerSet.Remove(this, &FingerLog::OnFingerSet);
    in.onFingerUp.Remove(this, &FingerLog::OnFingerUp);
  }
  void OnFingerDown(const Finger& f) {
    // Rounding to whole pixels hides the small errors of scaled coordinates.
    lines.push_back(
        fmt::format("down {} ({:.0f},{:.0f})", f.Index(), f.ScreenPosition().x, f.ScreenPosition().y));
  }
  void OnFingerSet(const Finger& f) {
    lines.push_back(fmt::format("set {} d({:.0f},{:.0f})", f.Index(), f.ScreenDelta().x, f.ScreenDelta().y));
  }
  void OnFingerUp(const Finger& f) {
    lines.push_back(fmt::format("up {}{}", f.Index(), f.Tap() ? " tap" : ""));
  }
  std::vector<std::string> Take() {
    auto out = std::move(lines);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    lines.clear();
    return out;
  }
};

using Lines = std::vector<std::string>;

class InputFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  InputFixture() {
    Screen::Set(720, 1280);
    // Members are constructed before this body runs, so rt_ already exists here.
    log = GameObject::Create("Listener")->AddComponent<FingerLog>();
  }
  // Screen settings are static and outlive the fixture; a test may have changed them.
  ~InputFixture() override { Screen::Set(720, 1280); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) rt_.Frame(kFrame);
  }
  InputSystem& In() { return InputSystem::Current(); }

  Runtime rt_;
  FingerLog* log = nullptr;
};

}  // namespace engine::test
