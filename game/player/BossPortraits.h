#pragma once
// BossPortraits: the bosses' pictures for the boss panel, drawn by code and
// registered as sprites so that content names them like any other picture:
// "BossOgre" (green, horns and tusks), "BossFrost" (pale blue, an ice crown
// and a white beard), "BossInferno" (red, black horns, flames behind).
#include <span>
#include <string_view>

class BossPortraits {
 public:
  /// Registers the pictures (once per process).
  static void Register();
  /// The picture names.
  static std::span<const std::string_view> Names();
};
