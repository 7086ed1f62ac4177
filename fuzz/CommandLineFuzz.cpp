// Command lines: NUL-separated arguments; parsing must never crash or throw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back().push_back(static_cast<char>(data[i]));
  }
  auto parsed = engine::ParseCommandLine(args);
  if (parsed.error.empty() && !(parsed.options.fps > 0)) __builtin_trap();  // NaN included
  return 0;
}
