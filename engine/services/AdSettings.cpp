/*
 * Reads the advertising identifiers from a small JSON file. Load checks that the file exists and
 * is small enough, then hands its text to Parse, which also works alone on text from elsewhere.
 * Problems are logged and leave the values concerned empty.
 */
#include "engine/services/AdSettings.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Settings are a few short texts; anything bigger is not a settings file.
constexpr std::uintmax_t kMaxFileSize = 64 * 1024;
}  // namespace

AdSettings AdSettings::Load(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  const std::string name = file.string();
  const auto size = std::filesystem::file_size(file, ec);
  // The size is checked before reading, so an oversized file is not loaded into memory.
  if (ec || size > kMaxFileSize) {
    Log::Warningf("{}: unreadable or larger than {} bytes; ads run without settings", name, kMaxFileSize);
    return {};
  }
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that failed to open has its fail bit set without end-of-file and is caught here.
  if (!in && !in.eof()) {
    Log::Warningf("{}: cannot be read; ads run without settings", name);
    return {};
  }
  return Parse(text, name);
}

AdSettings AdSettings::Parse(std::string_view text, const std::string& fileName) {
  AdSettings s;
  // With exceptions off, a syntax error gives a discarded value instead of throwing.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Warningf("{}: expected a JSON object; ads run without settings", fileName);
    return s;
  }
  // Fields are read independently: a number as "sdkKey" gives a warning, and the unit ids are
  // still read.
  auto read = [&](const char* field, std::string& out) {
    auto it = j.find(field);
    if (it == j.end()) return;
    if (!it->is_string()) {
      Log::Warningf("{}: {}: expected a text", fileName, field);
      return;
    }
    out = it->get<std::string>();
  };
  read("sdkKey", s.sdkKey);
  read("bannerUnitId", s.bannerUnitId);
  read("interstitialUnitId", s.interstitialUnitId);
  read("rewardedVideoUnitId", s.rewardedVideoUnitId);
  return s;
}

bool AdSettings::Empty() const {
  return sdkKey.empty() && bannerUnitId.empty() && interstitialUnitId.empty() && rewardedVideoUnitId.empty();
}

}  // namespace engine
