#include "engine/services/Analytics.h"

#include <nlohmann/json.hpp>

namespace engine {

const char* ToString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "start";
}

std::string ProgressionEvent::ToJson() const {
  // Ordered so that every line reads status, progression, score.
  nlohmann::ordered_json j;
  j["status"] = ToString(status);
  j["progression"] = progression;
  j["score"] = score;
  // Replace rather than throw on a name that is not valid UTF-8.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Analytics::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  OnInitialize();
}

void Analytics::AddProgressionEvent(ProgressionStatus status, std::string_view progression, int score) {
  events_.push_back(ProgressionEvent{status, std::string(progression), score});
  Deliver(events_.back());
}

}  // namespace engine
