#pragma once
// The windowed frame loop and the offscreen screenshot run.
#include "engine/app/CommandLine.h"

union SDL_Event;

namespace engine {

class Runtime;

/// Opens the window and runs frames of real time until the game quits (or
/// `options.frames` frames when > 0). SDL events go to the input system;
/// quit, focus and pause events reach the Runtime. With `screenshotPath` set
/// the last frame is also written as PNG. Falls back to the headless loop
/// when no GL context can be made. Returns the exit status.
int RunWindowed(Runtime& rt, const AppOptions& options);

/// Renders `options.frames` frames (30 when 0) of fixed time 1/fps into a
/// hidden window at width×height and writes the last one to
/// `options.screenshotPath`. Works with no display (SDL's offscreen driver).
/// Returns 0 when the PNG was written.
int RunScreenshot(Runtime& rt, const AppOptions& options);

/// Turns one SDL event into Runtime calls: quit → RequestQuit, focus lost or
/// gained → NotifyFocus, background/minimise and back → NotifyPause. Returns
/// true when the event was an app-lifecycle event.
bool DispatchLifecycleEvent(Runtime& rt, const SDL_Event& event);

}  // namespace engine
