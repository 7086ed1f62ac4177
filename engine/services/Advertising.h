#pragma once
// Advertising: a banner, interstitials and rewarded videos.
//
//   auto& ads = Services::Get().advertising();
//   ads.Initialize();
//   ads.ShowBanner(BannerPosition::Bottom);
//   if (ads.IsRewardedVideoReady())
//     ads.ShowRewardedVideo([self = Ref<UpgradeManager>(this)](bool earned) {
//       if (earned && self) self->GrantReward();
//     });
//
// Guarantees of every backend: nothing is ready before Initialize(); one
// full-screen ad at a time; the rewarded callback is called exactly once per
// request, with false when no video was ready or the video was not finished.
// The callback may come frames later, possibly after a scene load: capture
// handles, not raw pointers.
#include <functional>
#include <memory>

namespace engine {

enum class BannerPosition { Bottom, Top };
enum class AdFormat { Banner, Interstitial, RewardedVideo };

class Advertising {
 public:
  using RewardCallback = std::function<void(bool earned)>;

  Advertising();
  virtual ~Advertising();

  /// Starts the SDK. Calling it again does nothing more.
  void Initialize();
  bool IsInitialized() const { return initialized_; }

  void ShowBanner(BannerPosition position);
  void HideBanner();
  bool IsBannerShown() const { return bannerShown_; }
  BannerPosition BannerPlace() const { return bannerPosition_; }

  bool IsInterstitialReady() const;
  /// Shows an interstitial; when none is ready it logs a warning and does nothing.
  void ShowInterstitial();
  bool IsRewardedVideoReady() const;
  /// Shows a rewarded video; `onCompleted(earned)` is called exactly once.
  void ShowRewardedVideo(RewardCallback onCompleted);
  /// True while a full-screen ad is on screen.
  bool IsShowingAd() const { return showing_; }

 protected:
  /// Called once, by the first Initialize().
  virtual void OnInitialize() {}
  virtual void OnBannerChanged(bool /*visible*/, BannerPosition) {}
  virtual bool HasAd(AdFormat format) const = 0;
  /// Puts the ad on screen; `closed(completed)` must be called once when it
  /// goes away (completed: watched to the end).
  virtual void Present(AdFormat format, std::function<void(bool completed)> closed) = 0;

 private:
  void ShowFullScreen(AdFormat format, RewardCallback onCompleted);

  bool initialized_ = false;
  bool bannerShown_ = false;
  BannerPosition bannerPosition_ = BannerPosition::Bottom;
  bool showing_ = false;
  // Read by a closing ad that may outlive this backend (a replaced backend).
  std::shared_ptr<bool> alive_;
};

}  // namespace engine
