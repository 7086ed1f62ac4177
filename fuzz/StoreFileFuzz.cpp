// The store file can be damaged on disk: opening any bytes as a store must
// read it, move it aside and start afresh, or play in memory, never crash;
// reading it for a dump must change nothing.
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
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  engine::LogCapture quiet;
  {
    engine::KeyValueStore reader;
    reader.OpenForReading(file);
    reader.Entries();
    if (!std::filesystem::exists(file) || fs::file_size(file) != size)
      __builtin_trap();  // reading changes nothing
  }
  engine::KeyValueStore store;
  store.Open(file);
  store.Entries();
  store.GetInt("COINS");
  store.GetString("LAST_LOGIN");
  store.SetInt("COINS", 1);
  if (store.GetInt("COINS") != 1) __builtin_trap();  // an opened store works, on disk or in memory
  return 0;
}
