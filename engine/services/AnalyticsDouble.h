#pragma once
// AnalyticsDouble: analytics for tests. Keeps events in memory only and
// answers the tracking prompt with a scripted outcome, at once or when the
// test says so.
#include "engine/services/Analytics.h"

namespace engine {

class AnalyticsDouble final : public Analytics {
 public:
  /// The answer the tracking prompt gives.
  TrackingAuthorization trackingOutcome = TrackingAuthorization::Authorized;
  /// When set, the answer waits for AnswerTracking() (like a prompt on screen).
  bool deferTrackingAnswer = false;

  int TrackingRequests() const { return trackingRequests_; }
  /// Delivers the pending tracking answer; false if none is pending.
  bool AnswerTracking();

  void RequestTrackingAuthorization(TrackingListener listener) override;

 protected:
  void Deliver(const ProgressionEvent&) override {}

 private:
  TrackingListener pending_;
  int trackingRequests_ = 0;
};

}  // namespace engine
