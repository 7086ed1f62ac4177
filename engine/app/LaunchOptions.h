#pragma once
// The options the game was started with, readable by game code (the bot reads
// `autoplay` and `levels`). A Runtime system: tests set it on their own runtime.
//
//   const auto& o = Runtime::Current().System<engine::LaunchOptions>().options;
//   if (o.autoplay) ...
#include "engine/app/CommandLine.h"

namespace engine {

class Runtime;

struct LaunchOptions {
  explicit LaunchOptions(Runtime&) {}
  AppOptions options;
};

}  // namespace engine
