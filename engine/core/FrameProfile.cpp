/*
 * Gathers stage and whole-frame times in nanoseconds and reports them in milliseconds. BeginFrame
 * zeroes the current stage times, EndFrame folds them into totals and maxima, and the mean,
 * maximum and report functions read only those. Each EndFrame relies on a BeginFrame before it,
 * because the frame's length is measured from the start time stored there.
 */
#include "engine/core/FrameProfile.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace engine {

namespace {
constexpr double kNsPerMs = 1e6;
}

int64_t ProfileClockNs() {
  // The steady clock never runs backwards, so differences cannot be negative; a single reading
  // means nothing as a time of day.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

const char* FrameProfile::Name(FrameStage stage) {
  switch (stage) {
    case FrameStage::Input:
      return "input";
    case FrameStage::Starts:
      return "start";
    case FrameStage::Update:
      return "update";
    case FrameStage::AfterUpdate:
      return "tweens";
    case FrameStage::Routines:
      return "routines";
    case FrameStage::LateUpdate:
      return "late-update";
    case FrameStage::AfterLateUpdate:
      return "after-late-update";
    case FrameStage::FixedUpdate:
      return "fixed-update";
    case FrameStage::Physics:
      return "physics";
    case FrameStage::Render:
      return "render";
    case FrameStage::EndOfFrame:
      return "end-of-frame";
    case FrameStage::Count:
      break;
  }
  return "?";
}

// The frame's start time is left alone: after a reset in mid-frame, EndFrame still counts the full
// frame length, but stage times gathered before the reset are lost.
void FrameProfile::Reset() {
  frames_ = 0;
  current_.fill(0);
  total_.fill(0);
  max_.fill(0);
  frameTotal_ = frameMax_ = 0;
}

void FrameProfile::BeginFrame() {
  current_.fill(0);
  frameStart_ = ProfileClockNs();
}

void FrameProfile::EndFrame() {
  const int64_t frame = ProfileClockNs() - frameStart_;
  for (size_t i = 0; i < kStages; ++i) {
    total_[i] += current_[i];
    max_[i] = std::max(max_[i], current_[i]);
  }
  frameTotal_ += frame;
  frameMax_ = std::max(frameMax_, frame);
  ++frames_;
}

double FrameProfile::MeanMs(FrameStage stage) const {
  // Divides by all frames, including those where the stage took no time: 2 ms in one frame out of
  // four gives a mean of 0.5 and a maximum of 2. With no frames yet the result is 0.
  return frames_ ? static_cast<double>(total_[static_cast<size_t>(stage)]) / kNsPerMs /
                       static_cast<double>(frames_)
                 : 0.0;
}
double FrameProfile::MaxMs(FrameStage stage) const {
  return static_cast<double>(max_[static_cast<size_t>(stage)]) / kNsPerMs;
}
double FrameProfile::FrameMeanMs() const {
  return frames_ ? static_cast<double>(frameTotal_) / kNsPerMs / static_cast<double>(frames_) : 0.0;
}
double FrameProfile::FrameMaxMs() const { return static_cast<double>(frameMax_) / kNsPerMs; }

std::string FrameProfile::Report() const {
  std::string out = fmt::format("frame profile: {} frames (ms a frame)\n", frames_);
  out += fmt::format("  {:<18} {:>9} {:>9} {:>7}\n", "phase", "mean", "max", "share");
  const double frame = FrameMeanMs();
  for (size_t i = 0; i < kStages; ++i) {
    const auto stage = static_cast<FrameStage>(i);
    // Share of the mean frame, so 4 ms in a 16 ms frame prints 25.0%. Frame time not booked to a
    // stage shows up in no stage row, so the shares need not add up to 100.
    const double share = frame > 0 ? 100.0 * MeanMs(stage) / frame : 0.0;
    out += fmt::format("  {:<18} {:>9.4f} {:>9.4f} {:>6.1f}%\n", Name(stage), MeanMs(stage), MaxMs(stage),
                       share);
  }
  out += fmt::format("  {:<18} {:>9.4f} {:>9.4f} {:>6.1f}%\n", "frame", frame, FrameMaxMs(),
                     frame > 0 ? 100.0 : 0.0);
  return out;
}

}  // namespace engine
