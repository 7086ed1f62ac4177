/*
 * Keeps the state common to all advertising backends and passes the real work to virtual hooks. A
 * full-screen request is checked for readiness, marks the ad as showing and goes to Present, whose
 * closing callback clears the mark and answers the caller.
 */
#include "engine/services/Advertising.h"

#include <memory>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

Advertising::Advertising() : alive_(std::make_shared<bool>(true)) {}

// Closing callbacks hold a copy of this flag, so a late one still answers its caller but leaves
// the destroyed object's showing_ alone.
Advertising::~Advertising() { *alive_ = false; }

void Advertising::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  OnInitialize();
}

void Advertising::ShowBanner(BannerPosition position) {
  bannerShown_ = true;
  bannerPosition_ = position;
  OnBannerChanged(true, position);
}

void Advertising::HideBanner() {
  if (!bannerShown_) return;
  bannerShown_ = false;
  OnBannerChanged(false, bannerPosition_);
}

bool Advertising::IsInterstitialReady() const {
  return initialized_ && !showing_ && HasAd(AdFormat::Interstitial);
}

bool Advertising::IsRewardedVideoReady() const {
  return initialized_ && !showing_ && HasAd(AdFormat::RewardedVideo);
}

void Advertising::ShowInterstitial() {
  if (!IsInterstitialReady()) {
    Log::Warning("Advertising: no interstitial ready");
    return;
  }
  ShowFullScreen(AdFormat::Interstitial, nullptr);
}

void Advertising::ShowRewardedVideo(RewardCallback onCompleted) {
  if (!IsRewardedVideoReady()) {
    Log::Warning("Advertising: no rewarded video ready");
    if (onCompleted) onCompleted(false);
    return;
  }
  ShowFullScreen(AdFormat::RewardedVideo, std::move(onCompleted));
}

void Advertising::ShowFullScreen(AdFormat format, RewardCallback onCompleted) {
  // Set before Present, which may close the ad before it returns.
  showing_ = true;
  // A backend that reports twice must not grant a reward twice.
  auto answered = std::make_shared<bool>(false);
  Present(format, [this, alive = alive_, format, answered, cb = std::move(onCompleted)](bool completed) {
    if (*answered) return;
    *answered = true;
    // Cleared before the caller is answered, so that its callback can request the next ad.
    if (*alive) showing_ = false;
    if (cb) cb(format == AdFormat::RewardedVideo && completed);
  });
}

}  // namespace engine
