#pragma once
// LocalAnalytics: the desktop analytics backend. Each progression event is
// appended as one JSON line to DIR/analytics.jsonl in the data folder (and
// kept in memory). With no data folder set, events are kept in memory only.
//
// Writing the file never stops the game: the first failure logs one warning
// naming the file, later failures are silent, and every event stays in memory.
#include <filesystem>

#include "engine/services/Analytics.h"

namespace engine {

class LocalAnalytics final : public Analytics {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  explicit LocalAnalytics(std::filesystem::path dataFolder = {});

  /// Where analytics.jsonl goes from the next event on; empty keeps events in memory only.
  void SetDataFolder(std::filesystem::path dataFolder);
  /// DIR/analytics.jsonl, or empty without a data folder.
  std::filesystem::path FilePath() const;
  /// No tracking prompt exists on desktop: the listener hears NotDetermined at once.
  void RequestTrackingAuthorization(TrackingListener listener) override;

 protected:
  void Deliver(const ProgressionEvent& event) override;

 private:
  std::filesystem::path dataFolder_;
  bool warned_ = false;
};

}  // namespace engine
