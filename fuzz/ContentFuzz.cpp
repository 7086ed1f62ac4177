// Content files come from outside: any bytes must give errors, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Runtime rt;
  engine::LogCapture quiet;  // keeps the campaign's warnings out of the console
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::ContentErrors errors;
  if (engine::GameObject* t = engine::ContentLoader::LoadTemplateText(text, "fuzz.json", &errors))
    rt.DestroyImmediate(t);
  engine::ContentErrors sceneErrors;
  engine::ContentLoader::LoadSceneText(text, "fuzz-scene.json", rt.activeScene(), &sceneErrors);
  for (engine::GameObject* g : rt.activeScene().GetRootGameObjects()) rt.DestroyImmediate(g);
  rt.Frame(0.02f);  // releases what was destroyed
  return 0;
}
