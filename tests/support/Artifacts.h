#pragma once
// Where tests keep the pictures a person looks at: $SAWDASH_ARTIFACTS when
// set, else <build>/artifacts beside the test binaries' bin/ folder (or a
// folder in the temporary directory when the binary's path cannot be read).
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sawdash::test {

inline std::filesystem::path ArtifactDir() {
  namespace fs = std::filesystem;
  fs::path dir;
  if (const char* env = std::getenv("SAWDASH_ARTIFACTS"); env && *env) {
    dir = env;
  } else {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    dir =
        ec ? fs::temp_directory_path() / "sawdash-artifacts" : exe.parent_path().parent_path() / "artifacts";
  }
  fs::create_directories(dir);
  return dir;
}

}  // namespace sawdash::test
