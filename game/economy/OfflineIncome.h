#pragma once
// OfflineIncome: pays the player for time away. At quit it stores the local
// date and time under "LAST_LOGIN"; at every scene start with a stored time it
// measures the whole minutes since then (capped at 30) and pays
//   (offline-income level × 20) div (30 div minutes)
// (the product stopping at the 32-bit limit) on a panel where the amount
// counts up before the claim button shows. Claiming adds the coins and
// forgets the stored time in one commit of the store (a kill can neither pay
// twice nor drop the income) and lets the coins fly to the counter. Less
// than a minute, a time in the future or an income of 0 opens nothing and
// keeps the stored time; a text that is not a date and time pays nothing
// (with a warning) and is replaced at the next quit.
//
// The stored text is the local date and time as "MM/dd/yyyy HH:mm:ss".
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

class OfflineIncome : public engine::Behaviour {
  SAWDASH_COMPONENT(OfflineIncome)
 public:
  using Clock = std::chrono::system_clock;

  static constexpr int kMaxMinutes = 30;
  static constexpr int kIncomeFactor = 20;
  static constexpr float kCountUpSeconds = 1.0f;
  static constexpr float kAmountPopScale = 1.3f;
  static constexpr int kCoinEffectDivisor = 10;
  static constexpr float kCloseDelaySeconds = 1.0f;
  static constexpr const char* kCoinSackSound = "CoinSack";

  /// The whole feature is on.
  bool Active = false;
  /// Pay the 30-minute maximum at every start, stored time or not.
  bool forceGiveMaximum = false;
  /// Coins waiting to be claimed.
  int generatedIncome = 0;
  /// Time between the stored quit and now.
  std::chrono::milliseconds ts{0};
  /// Whole minutes away, after the cap.
  int minutesPassed = 0;

  /// Computes the income and opens the panel when there is something to pay.
  void ShowOfflineIncomePanel();
  /// Click handler of the claim button.
  void Claim();

  /// The income for whole minutes away at an offline-income level (0 under a minute).
  static int Income(int offlineIncomeLevel, int minutes);

  /// The device's local date and time now. Tests fix it with SetClock.
  static Clock::time_point Now();
  /// Replaces the clock Now() reads; an empty function restores the system clock.
  static void SetClock(std::function<Clock::time_point()> clock);
  /// A moment as stored local date-and-time text.
  static std::string FormatLocalTime(Clock::time_point t);
  /// Reads stored local date-and-time text; nothing when it is not one.
  static std::optional<Clock::time_point> ParseLocalTime(std::string_view text);
  /// Stores now as the moment of the last quit ("LAST_LOGIN"): at quit, and
  /// when the game is paused in the background, which a phone may end
  /// without a quit.
  static void StoreQuitTime();

  void Start() override;
  void OnApplicationQuit() override;
  void Fields(engine::FieldVisitor& v) override;

 private:
  void CountUpDone();
  void ShowClaimButton();
};
