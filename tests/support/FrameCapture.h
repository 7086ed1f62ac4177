#pragma once
// The picture of one frame as the game draws it, read back at the end of the
// frame's render phase (after the 3D scene and the interface):
//
//   const engine::Image picture = sawdash::test::CaptureFrame(rt, [&] { rt.Frame(dt); });
#include "engine/core/Runtime.h"
#include "engine/render/Screenshot.h"

namespace sawdash::test {

template <class RunFrame>
engine::Image CaptureFrame(engine::Runtime& rt, RunFrame&& runFrame) {
  engine::Image picture;
  const int hook =
      rt.AddHook(engine::FramePhase::Render, 1000, [&] { picture = engine::Screenshot::Capture(); });
  runFrame();
  rt.RemoveHook(hook);
  return picture;
}

}  // namespace sawdash::test
