#pragma once
// AdSettings: the advertising SDK key and ad unit identifiers. They are read
// from DIR/advertising.json in the data folder and never built into the code:
//
//   {"sdkKey": "...", "bannerUnitId": "...", "interstitialUnitId": "...",
//    "rewardedVideoUnitId": "..."}
//
// Every field is optional; a missing file means "none configured".
#include <filesystem>
#include <string>

namespace engine {

struct AdSettings {
  static constexpr const char* kFileName = "advertising.json";

  std::string sdkKey;
  std::string bannerUnitId;
  std::string interstitialUnitId;
  std::string rewardedVideoUnitId;

  /// Reads `file`. A missing file gives empty settings silently; a file that
  /// cannot be read or parsed, or a field that is not a text, gives a warning
  /// naming the file (and field) and leaves that value empty.
  static AdSettings Load(const std::filesystem::path& file);
  /// Parses the text of a settings file; `fileName` names it in warnings.
  static AdSettings Parse(std::string_view text, const std::string& fileName);
  bool Empty() const;
};

}  // namespace engine
