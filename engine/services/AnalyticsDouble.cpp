/*
 * Holds one tracking listener, which a newer request replaces unanswered, until it is answered.
 */
#include "engine/services/AnalyticsDouble.h"

#include <utility>

namespace engine {

void AnalyticsDouble::RequestTrackingAuthorization(TrackingListener listener) {
  ++trackingRequests_;
  pending_ = std::move(listener);
  if (!deferTrackingAnswer) AnswerTracking();
}

bool AnalyticsDouble::AnswerTracking() {
  if (!pending_) return false;
  // Emptied before the call, so the listener may request again.
  auto listener = std::move(pending_);
  pending_ = nullptr;
  listener(trackingOutcome);
  return true;
}

}  // namespace engine
