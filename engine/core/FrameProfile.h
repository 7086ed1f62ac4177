#pragma once
// FrameProfile: where the frames' time goes, by phase of Runtime::Frame.
// Off until enabled (each timed phase costs two clock reads); `sawdash
// --headless --profile` enables it and prints Report() at the end.
//
//   rt.profile().SetEnabled(true);
//   ... frames ...
//   std::printf("%s", rt.profile().Report().c_str());
#include <array>
#include <cstdint>
#include <string>

namespace engine {

/// The phases of a frame, in the order they run (see Runtime.h).
enum class FrameStage : uint8_t {
  Input,            ///< input hooks
  Starts,           ///< pending Start calls
  Update,           ///< Update of every behaviour
  AfterUpdate,      ///< tweens
  Routines,         ///< routines waiting on frames, seconds or conditions
  LateUpdate,       ///< LateUpdate of every behaviour
  AfterLateUpdate,  ///< hooks after LateUpdate
  FixedUpdate,      ///< FixedUpdate of every behaviour, all steps of the frame
  Physics,          ///< the physics steps and their trigger contacts
  Render,           ///< the 3D scene, the interface, the swap
  EndOfFrame,       ///< end-of-frame routines and hooks, destructions, scene loads
  Count
};

class FrameProfile {
 public:
  static constexpr size_t kStages = static_cast<size_t>(FrameStage::Count);

  static const char* Name(FrameStage stage);

  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }
  /// Forgets what was measured so far.
  void Reset();

  /// Frames measured.
  int64_t Frames() const { return frames_; }
  /// Mean and worst milliseconds a frame spent in `stage`.
  double MeanMs(FrameStage stage) const;
  double MaxMs(FrameStage stage) const;
  /// The same for whole frames.
  double FrameMeanMs() const;
  double FrameMaxMs() const;
  /// A table: one line per phase with its mean and worst ms a frame and its
  /// share of the frame, then the whole frame.
  std::string Report() const;

  // ---- the runtime's side: a frame's phases are added up, then folded in
  void BeginFrame();
  void Add(FrameStage stage, int64_t nanoseconds) { current_[static_cast<size_t>(stage)] += nanoseconds; }
  void EndFrame();

 private:
  bool enabled_ = false;
  int64_t frames_ = 0;
  int64_t frameStart_ = 0;
  std::array<int64_t, kStages> current_{}, total_{}, max_{};
  int64_t frameTotal_ = 0, frameMax_ = 0;
};

/// Nanoseconds of a steady clock (for timing phases).
int64_t ProfileClockNs();

}  // namespace engine
