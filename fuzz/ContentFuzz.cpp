// Content files come from outside: any bytes must give errors, never a crash.
// Each input gets a fresh runtime and fresh caches (see FuzzState.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "fuzz/FuzzState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LogCapture quiet;  // keeps the campaign's warnings out of the console
  {
    engine::Runtime rt;
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::ContentErrors errors;
    if (engine::GameObject* t = engine::ContentLoader::LoadTemplateText(text, "fuzz.json", &errors))
      rt.DestroyImmediate(t);
    engine::ContentErrors sceneErrors;
    engine::ContentLoader::LoadSceneText(text, "fuzz-scene.json", rt.activeScene(), &sceneErrors);
    for (engine::GameObject* g : rt.activeScene().GetRootGameObjects()) rt.DestroyImmediate(g);
    rt.Frame(0.02f);  // runs one frame over what survived, then releases what was destroyed
  }
  fuzz::ForgetCaches();
  return 0;
}
