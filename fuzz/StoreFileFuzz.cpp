// The store file can be damaged on disk: opening any bytes as a store must
// either read it or move it aside and start afresh, never crash.
// smoke-runs: 300
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/services/KeyValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = fs::temp_directory_path() / ("sawdash-store-fuzz-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "prefs.db";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  engine::LogCapture quiet;
  engine::KeyValueStore store;
  if (store.Open(file)) {
    store.Entries();
    store.SetInt("COINS", 1);
    if (store.GetInt("COINS") != 1) __builtin_trap();  // an opened store must work
  }
  return 0;
}
