/*
 * Serves pretend ads: public switches decide availability, Present counts the request and stores
 * its closing callback, and CloseAd runs that callback, at once or later under deferClose.
 */
#include "engine/services/AdvertisingDouble.h"

#include <utility>

namespace engine {

void AdvertisingDouble::OnBannerChanged(bool visible, BannerPosition) {
  if (visible) ++bannerShows_;
}

bool AdvertisingDouble::HasAd(AdFormat format) const {
  switch (format) {
    case AdFormat::Interstitial:
      return interstitialAvailable;
    case AdFormat::RewardedVideo:
      return rewardedVideoAvailable;
    case AdFormat::Banner:
      return true;
  }
  return false;
}

void AdvertisingDouble::Present(AdFormat format, std::function<void(bool completed)> closed) {
  if (format == AdFormat::RewardedVideo)
    ++rewardedShown_;
  else
    ++interstitialsShown_;
  open_ = std::move(closed);
  if (!deferClose) CloseAd(format != AdFormat::RewardedVideo || rewardEarned);
}

bool AdvertisingDouble::CloseAd(bool completed) {
  if (!open_) return false;
  // Emptied before the call, because the callback may show another ad, whose own callback must
  // stay in open_.
  auto closed = std::move(open_);
  open_ = nullptr;
  closed(completed);
  return true;
}

}  // namespace engine
