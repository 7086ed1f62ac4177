#pragma once
// Analytics: the game's progression events (a level started, completed or
// failed), with one progression name and an integer score.
//
//   auto& analytics = Services::Get().analytics();
//   analytics.Initialize();
//   analytics.AddProgressionEvent(ProgressionStatus::Start, "Level0", coins);
//
// Every implementation keeps the newest events it was given (kEventHistory of
// them), oldest first, so that tests and the headless runner can read them back.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/History.h"

namespace engine {

enum class ProgressionStatus { Start, Complete, Fail };

/// "start", "complete" or "fail".
const char* ToString(ProgressionStatus status);

/// The four answers of the tracking-permission prompt (iOS).
enum class TrackingAuthorization { NotDetermined, Restricted, Denied, Authorized };

struct ProgressionEvent {
  ProgressionStatus status = ProgressionStatus::Start;
  std::string progression;
  int score = 0;

  /// One line of JSON: {"status":"start","progression":"Level0","score":0}
  std::string ToJson() const;
  bool operator==(const ProgressionEvent&) const = default;
};

class Analytics {
 public:
  using TrackingListener = std::function<void(TrackingAuthorization)>;

  virtual ~Analytics() = default;

  /// Starts the SDK. Calling it again does nothing more.
  void Initialize();
  bool IsInitialized() const { return initialized_; }
  /// Asks the platform for tracking permission; `listener` gets the answer
  /// once (on platforms without such a prompt, at once).
  virtual void RequestTrackingAuthorization(TrackingListener listener) = 0;
  /// Records the event and hands it to the backend.
  void AddProgressionEvent(ProgressionStatus status, std::string_view progression, int score);
  /// The newest events recorded, oldest first; older ones are dropped from memory.
  const History<ProgressionEvent>& Events() const { return events_; }
  static constexpr size_t kEventHistory = 1000;

 protected:
  /// Called once, by the first Initialize().
  virtual void OnInitialize() {}
  /// Sends one event; must not throw and must not stop the game on failure.
  virtual void Deliver(const ProgressionEvent& event) = 0;

 private:
  bool initialized_ = false;
  History<ProgressionEvent> events_{kEventHistory};
};

}  // namespace engine
