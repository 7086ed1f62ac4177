// The other definition files from outside (materials, animator controllers,
// advertising settings) and the rich-text labels: any bytes must give
// messages, never a crash. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/services/AdSettings.h"
#include "engine/ui/RichText.h"
#include "fuzz/FuzzState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static engine::Runtime rt;
  engine::LogCapture quiet;  // keeps the campaign's warnings out of the console
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0:
      engine::MaterialLibrary::LoadText(text, "materials.json");
      break;
    case 1: {
      std::vector<std::string> errors;
      auto controller = engine::anim::AnimatorController::Parse(text, "Fuzz", "animators/Fuzz.json", errors);
      if (controller && !errors.empty()) __builtin_trap();  // a controller comes only without problems
      break;
    }
    case 2:
      engine::AdSettings::Parse(text, "advertising.json");
      break;
    default: {
      const auto runs = engine::ui::RichText::Parse(text, 40.0f, 3);
      (void)runs;
    }
  }
  fuzz::ForgetCaches();  // the textures a materials file named, too
  return 0;
}
