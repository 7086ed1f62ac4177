#pragma once
// Runs the game's executable (the `sawdash` beside the test binary, or in
// $SAWDASH_BIN) as a player's shell would, and keeps what it printed on its
// standard output.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace sawdash::test {

struct GameOutput {
  int status = -1;  ///< the exit status; -1 when it did not exit normally
  std::string text;
};

inline std::filesystem::path GameBinary() {
  if (const char* bin = std::getenv("SAWDASH_BIN"); bin && *bin)
    return std::filesystem::path(bin) / "sawdash";
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sawdash";
}

/// `errors` is the shell's redirection of its standard error: "2>/dev/null",
/// "2>&1" (into `text`) or "2>'file'"; `env` goes before the command
/// ("SDL_AUDIODRIVER=dummy").
inline GameOutput RunSawdash(const std::string& args, const std::string& errors = "2>/dev/null",
                             const std::string& env = "") {
  GameOutput out;
  const std::string cmd =
      env + (env.empty() ? "" : " ") + "'" + GameBinary().string() + "' " + args + " " + errors;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.text.append(buf.data(), n);
  const int rc = pclose(p);
  out.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

}  // namespace sawdash::test
