#pragma once
// AdvertisingDouble: advertising for tests and scripted runs. The test decides
// what is available and whether a rewarded video is watched to the end; the
// double counts what the game asked for.
#include <functional>

#include "engine/services/Advertising.h"

namespace engine {

class AdvertisingDouble final : public Advertising {
 public:
  bool interstitialAvailable = true;
  bool rewardedVideoAvailable = true;
  /// Whether a shown rewarded video reports the reward as earned.
  bool rewardEarned = true;
  /// When set, a shown ad stays on screen until CloseAd().
  bool deferClose = false;

  int BannerShows() const { return bannerShows_; }
  int InterstitialsShown() const { return interstitialsShown_; }
  int RewardedVideosShown() const { return rewardedShown_; }
  /// Closes the ad on screen (watched to the end when `completed`); false if none.
  bool CloseAd(bool completed = true);

 protected:
  void OnBannerChanged(bool visible, BannerPosition) override;
  bool HasAd(AdFormat format) const override;
  void Present(AdFormat format, std::function<void(bool completed)> closed) override;

 private:
  std::function<void(bool)> open_;
  int bannerShows_ = 0;
  int interstitialsShown_ = 0;
  int rewardedShown_ = 0;
};

}  // namespace engine
