#include "engine/services/LocalAnalytics.h"

#include <fstream>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

LocalAnalytics::LocalAnalytics(std::filesystem::path dataFolder) : dataFolder_(std::move(dataFolder)) {}

void LocalAnalytics::SetDataFolder(std::filesystem::path dataFolder) { dataFolder_ = std::move(dataFolder); }

std::filesystem::path LocalAnalytics::FilePath() const {
  return dataFolder_.empty() ? std::filesystem::path{} : dataFolder_ / kFileName;
}

void LocalAnalytics::RequestTrackingAuthorization(TrackingListener listener) {
  if (listener) listener(TrackingAuthorization::NotDetermined);
}

void LocalAnalytics::Deliver(const ProgressionEvent& event) {
  if (dataFolder_.empty()) return;
  const std::filesystem::path file = FilePath();
  std::error_code ec;
  std::filesystem::create_directories(dataFolder_, ec);  // a failure shows as the open failing
  // Opened per event: three events a level, and a file removed or made
  // unwritable meanwhile is picked up again on the next event.
  std::ofstream out(file, std::ios::app | std::ios::binary);
  if (out) out << event.ToJson() << '\n';
  if (out) out.flush();
  if (!out && !warned_) {
    warned_ = true;
    Log::Warningf("Analytics: cannot write {}; events are kept in memory only", file.string());
  }
}

}  // namespace engine
