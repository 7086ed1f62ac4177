#pragma once
// EnvironmentIcons: the progress strip's environment icons, drawn by code and
// registered as sprites so content names them like any other picture:
// "EnvCity", "EnvDesert", "EnvSnow", "EnvForest", "EnvVolcano", "EnvTest".
#include <span>
#include <string_view>

class EnvironmentIcons {
 public:
  /// Registers the icons (once per process).
  static void Register();
  /// The icon names.
  static std::span<const std::string_view> Names();
};
