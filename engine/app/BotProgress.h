#pragma once
// BotProgress: how far a bot run (--autoplay) has got, kept by the runtime
// across scene loads. The bot counts every level it has played to its end;
// the headless loop reads the count to tell a finished run from one that
// stalled or quit early.
//
//   ++Runtime::Current().System<engine::BotProgress>().levelsEnded;
namespace engine {

class Runtime;

struct BotProgress {
  explicit BotProgress(Runtime&) {}
  /// Levels played to their end (their result reported) in this run of the program.
  int levelsEnded = 0;
};

}  // namespace engine
