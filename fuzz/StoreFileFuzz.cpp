// The store file can be damaged on disk: opening any bytes as a store must
// read it, move it aside and start afresh, or play in memory, never crash;
// reading it for a dump must change nothing.
// smoke-runs: 1000
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/services/KeyValueStore.h"

namespace {
namespace fs = std::filesystem;

// One folder for the whole campaign, emptied before each input and removed at
// exit. In memory when the system has /dev/shm: the store syncs every write,
// which on a disk would cost more than the rest of the run.
class Folder {
 public:
  Folder() {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    path_ = base / ("sawdash-store-fuzz-" + std::to_string(getpid()));
    fs::remove_all(path_, ec);
    fs::create_directories(path_, ec);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  /// Removes what the last input left (the store, its journal, files moved aside).
  void Empty() {
    std::error_code ec;
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec))
      fs::remove_all(it->path(), ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  folder.Empty();
  const fs::path file = folder.path() / "prefs.db";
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
