#pragma once
// FramePacer: ends each frame's GL work on the current context (see
// GraphicsContext::EndFrame) from the last Render hook, after the interface
// and the swap. Every system that draws asks for it, so a runtime that draws
// never runs ahead of the driver, windowed, offscreen or in a test.
namespace engine {

class Runtime;

class FramePacer {
 public:
  explicit FramePacer(Runtime& rt);
  ~FramePacer();
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;

  /// Render hook order: after the scene (0), the interface (100, 900) and the swap (1000).
  static constexpr int kHookOrder = 100000;

 private:
  Runtime& rt_;
  int hook_ = 0;
};

}  // namespace engine
