#pragma once
// The executable's report modes: `--level-report` (every shipped level played
// by the bot over seeds, steering and not) and `--economy N` (N levels played
// in a row, buying start levels). Both are headless and print their numbers;
// with --report-doc FILE they also write them into that Markdown file.
#include "engine/app/CommandLine.h"

/// Exit status: 0 when every run gave a result.
int RunLevelReport(const engine::AppOptions& options);
/// Exit status: 0 when every level was played.
int RunEconomy(const engine::AppOptions& options);
