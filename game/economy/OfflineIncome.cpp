/*
 * Turns the time since a stored quit into coins through a chain of callbacks. Start checks the
 * switch and the stored key, then ShowOfflineIncomePanel computes generatedIncome and starts a
 * count-up tween. Its completion runs CountUpDone, whose scale pop ends by showing the claim
 * button, and the click reaches Claim. generatedIncome carries the amount along that chain and
 * goes back to 0 once paid. Interface elements are looked up through UIManager at the step that
 * needs them, so a missing one is handled there.
 */
#include "game/economy/OfflineIncome.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quoted.h"
#include "engine/core/WallClock.h"
#include "engine/services/Prefs.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/economy/CoinsManager.h"
#include "game/economy/UpgradeManager.h"
#include "game/framework/GameData.h"
#include "game/framework/Saturating.h"
#include "game/framework/StoredKeys.h"
#include "game/presentation/AudioManager.h"
#include "game/ui/UIManager.h"

SAWDASH_REGISTER_COMPONENT(OfflineIncome);

using engine::tween::Tweens;
namespace keys = Norvel::StoredKeys;

namespace {

// The local static is built on first use, so the override can be set or read before this file's
// globals are initialised. Holding an empty function means there is no override.
std::function<OfflineIncome::Clock::time_point()>& ClockOverride() {
  static std::function<OfflineIncome::Clock::time_point()> clock;
  return clock;
}

void SetShown(engine::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}

Norvel::UIManager* UI() { return Norvel::UIManager::instance.get(); }

engine::GameObject* Canvas() { return UI() ? UI()->offlineIncomeCanvas.get() : nullptr; }

engine::ui::Button* ClaimButton() { return UI() ? UI()->claimOfflineIncomeButton.get() : nullptr; }

float UISpeed() { return UI() ? UI()->UISpeed : 0.3f; }

void PlaySound(const char* name) {
  if (AudioManager::instance) AudioManager::instance->Play(name);
}

}  // namespace

// ------------------------------------------------------------ clock and text

OfflineIncome::Clock::time_point OfflineIncome::Now() {
  // An empty std::function tests false and selects the wall clock; calling it would throw
  // std::bad_function_call.
  return ClockOverride() ? ClockOverride()() : engine::WallClock::Now();
}

void OfflineIncome::SetClock(std::function<Clock::time_point()> clock) { ClockOverride() = std::move(clock); }

std::string OfflineIncome::FormatLocalTime(Clock::time_point t) {
  const std::time_t seconds = Clock::to_time_t(t);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_mon counts from 0 and tm_year from 1900, so March 2024 is held as 2 and 124 and written as
  // 03 and 2024. The layout must stay in step with the sscanf pattern in ParseLocalTime.
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", local.tm_mon + 1, local.tm_mday,
                     local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
}

std::optional<OfflineIncome::Clock::time_point> OfflineIncome::ParseLocalTime(std::string_view text) {
  if (text.size() > 40) return std::nullopt;
  // sscanf needs a terminated string, which a string_view does not promise.
  const std::string s(text);
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0, used = -1;
  // %n stores the characters consumed and is not part of the returned count, so six fields mean
  // success. Comparing it with the length refuses trailing text: "01/02/2024 03:04:05x" stops at
  // 19 of 20.
  if (std::sscanf(s.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%n", &month, &day, &year, &hour, &minute, &second,
                  &used) != 6 ||
      used != static_cast<int>(s.size()))
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // The calendar check must come before mktime, which would quietly roll 02/30 over into March
  // instead of failing. The raw integers are tested too, because month and day were converted to
  // unsigned for the date.
  if (year < 1 || month < 1 || day < 1 || !date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59)
    return std::nullopt;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // the zone's own rule for that date
  const std::time_t seconds = std::mktime(&local);
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  // The clock counts nanoseconds and holds only about 292 years either side of
  // 1970: a date beyond would wrap round (a far future one reading as long
  // past). Dates before 1900 or after 2200 are measured from those years,
  // long past or still to come on any day the game is played.
  constexpr std::time_t kEarliest = -2208988800;  // 1900-01-01 00:00 UTC
  constexpr std::time_t kLatest = 7258118400;     // 2200-01-01 00:00 UTC
  return Clock::from_time_t(std::clamp(seconds, kEarliest, kLatest));
}

// ------------------------------------------------------------ income

int OfflineIncome::Income(int offlineIncomeLevel, int minutes) {
  // The cap also protects the division below: 60 minutes uncapped would give 30 / 60 = 0 as the
  // divisor. The next test does the same for 0 minutes.
  minutes = std::min(minutes, kMaxMinutes);
  if (minutes < 1) return 0;
  // A product that stops at the 32-bit limit, then truncating division.
  const int perCap = Norvel::SaturatingMul(offlineIncomeLevel, kIncomeFactor);
  // Both divisions truncate, so income rises in steps. At level 3 perCap is 60: 7 minutes give 30
  // / 7 = 4 and pay 15, while 16 minutes give 30 / 16 = 1 and already pay the full 60.
  return perCap / (kMaxMinutes / minutes);
}

void OfflineIncome::Start() {
  if (!Active) {
    gameObject()->SetActive(false);
    SetShown(Canvas(), false);
    return;
  }
  // A first start has no stored time and so nothing to measure; forceGiveMaximum needs none.
  if (engine::Prefs::HasKey(keys::kLastLogin.name) || forceGiveMaximum) {
    ShowOfflineIncomePanel();
    return;
  }
  SetShown(Canvas(), false);
}

void OfflineIncome::ShowOfflineIncomePanel() {
  // Hidden until the count-up and the pop have finished; ShowClaimButton brings it back.
  if (engine::ui::Button* claim = ClaimButton()) claim->gameObject()->SetActive(false);
  if (forceGiveMaximum) {
    minutesPassed = kMaxMinutes;
  } else {
    const std::string stored = engine::Prefs::GetString(keys::kLastLogin.name);
    const std::optional<Clock::time_point> quit = ParseLocalTime(stored);
    if (!quit) {
      engine::Log::Warning(
          fmt::format("OfflineIncome: stored \"{}\" is not a date and time ({}); nothing is paid",
                      keys::kLastLogin.name, engine::Quoted(stored)));
      minutesPassed = 0;
      return;
    }
    ts = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - *quit);
    const long long minutes = ts.count() / 60000;  // truncates toward zero
    // Clamping in 64 bits before the cast keeps a very long absence from overflowing int. A quit
    // time at least a minute ahead becomes -1 and stops at the test below, as 0 does.
    minutesPassed = static_cast<int>(std::clamp<long long>(minutes, -1, kMaxMinutes));
  }
  if (minutesPassed < 1) return;
  generatedIncome = Income(UpgradeManager::OfflineIncome(), minutesPassed);
  if (generatedIncome < 1) return;

  engine::GameObject* canvas = Canvas();
  if (!canvas) {
    engine::Log::Warning("OfflineIncome: offlineIncomeCanvas is not set; the income waits for a later start");
    generatedIncome = 0;
    return;
  }
  canvas->SetActive(true);
  engine::ui::Text* amount = UI()->offlineIncomeAmountText.get();
  if (amount) Tweens::Kill(amount);  // a count-up already running starts over
  // The callback copies the income, so the count does not depend on the field. ceil shows 1 as
  // soon as the value leaves 0. A float cannot hold 16777217, for example, so the end is detected
  // by comparing with the same rounded float and the integer is shown instead. Targeting the text
  // lets the Kill above find this tween.
  Tweens::Value(0.0f, static_cast<float>(generatedIncome), kCountUpSeconds,
                [amount, income = generatedIncome](float v) {
                  const std::string suffix = UI() ? UI()->endValue : std::string();
                  // A float holds a large income only roughly; the count ends on the exact one.
                  const int shown =
                      v >= static_cast<float>(income) ? income : Norvel::SaturatingInt(std::ceil(v));
                  if (amount) amount->SetText(fmt::format("{}{}", shown, suffix));
                })
      .SetTarget(amount ? static_cast<engine::Object*>(amount) : this)
      .OnComplete([this] { CountUpDone(); });
}

void OfflineIncome::CountUpDone() {
  PlaySound(kCoinSackSound);
  engine::ui::Text* amount = UI() ? UI()->offlineIncomeAmountText.get() : nullptr;
  // Without the text there is no pop whose completion could show the button, so it is shown
  // directly.
  if (!amount) {
    ShowClaimButton();
    return;
  }
  engine::Transform* t = amount->transform();
  // An older pop left running would keep writing the same scale against the new one.
  Tweens::Kill(t);
  t->SetLocalScale(engine::Vec3(kAmountPopScale));
  Tweens::Scale(t, 1.0f, UISpeed()).OnComplete([this] { ShowClaimButton(); });
}

void OfflineIncome::ShowClaimButton() {
  engine::ui::Button* claim = ClaimButton();
  if (!claim) {
    engine::Log::Warning("OfflineIncome: claimOfflineIncomeButton is not set; the income cannot be claimed");
    return;
  }
  claim->gameObject()->SetActive(true);
  claim->onClick.Remove(this, &OfflineIncome::Claim);  // one listener however often the panel opens
  claim->onClick.Add(this, &OfflineIncome::Claim);
}

void OfflineIncome::Claim() {
  Norvel::GameData* data = Norvel::GameData::instance.get();
  if (!data) {
    // Keep the stored time and the income: nothing earned is dropped.
    engine::Log::Warning("OfflineIncome: no GameData in the scene; the income stays unclaimed");
    return;
  }
  engine::ui::Button* claim = ClaimButton();
  if (CoinsManager::instance) {
    const engine::Vec3 from = claim ? claim->transform()->position() : engine::Vec3(0.0f);
    const engine::GameObject* counter = UI() ? UI()->coinContainer.get() : nullptr;
    const engine::Vec3 to = counter ? counter->transform()->position() : engine::Vec3(0.0f);
    // Only the visual effect is scaled down: an income of 600 asks for 60 coins, and one below 10
    // asks for 0 and shows none. The full income is credited below. Without a button or counter
    // the flight uses the origin for that end.
    CoinsManager::instance->AddCoins(from, generatedIncome / kCoinEffectDivisor, 1, to);
  }
  PlaySound(kCoinSackSound);
  {
    // One commit: a kill between the two must neither lose the income nor pay it twice.
    engine::Prefs::Batch claimStep;
    engine::Prefs::DeleteKey(keys::kLastLogin.name);
    data->SetCoins(Norvel::BalanceAfter(data->Coins(), generatedIncome));
  }
  // Cleared only after the commit has used it, so a further call would have nothing left to add.
  generatedIncome = 0;
  if (claim) claim->gameObject()->SetActive(false);
  // The canvas is looked up when the delay ends, not captured now, so the callback holds no
  // pointer to it.
  Tweens::DelayedCall(
      kCloseDelaySeconds, [] { SetShown(Canvas(), false); }, /*unscaled=*/true)
      .SetTarget(this);
}

void OfflineIncome::OnApplicationQuit() { StoreQuitTime(); }

void OfflineIncome::StoreQuitTime() {
  // Overwrites an earlier time, so the next start measures from the latest call.
  engine::Prefs::SetString(keys::kLastLogin.name, FormatLocalTime(Now()));
}

void OfflineIncome::Fields(engine::FieldVisitor& v) {
  v("Active", Active);
  v("forceGiveMaximum", forceGiveMaximum);
  v("generatedIncome", generatedIncome);
  v("minutesPassed", minutesPassed);
}
