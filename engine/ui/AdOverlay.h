#pragma once
// AdOverlay: the desktop face of advertising, installed into LocalAdvertising
// as its presenter. A banner is a strip along the bottom (or top) of the
// screen; an interstitial covers the screen and offers its close button after
// a few seconds; a rewarded video covers the screen with a countdown and a
// close button from the start — closing before the countdown ends reports
// the reward as not earned. Everything runs on the real clock, so slow motion
// does not stretch an ad.
//
//   AdOverlayOptions opts;                           // or from --ads=..., --ads-reward=...
//   AdOverlay::Install(opts);                        // into the current runtime's advertising
//
// For headless runs the outcome can be scripted: with `reward` Earned the
// overlay closes itself when the countdown ends (reward earned), with Skipped
// it closes itself after one second (not earned); interstitials then close
// themselves when their close button would appear.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/services/AdPresenter.h"

namespace engine::ui {

class AdOverlayView;

struct AdOverlayOptions {
  enum class Outcome { Player, Earned, Skipped };
  bool ready = true;                    ///< whether full-screen ads are available (--ads=ready|none)
  Outcome reward = Outcome::Player;     ///< who closes (--ads-reward=earned|skipped)
  float interstitialCloseDelay = 3.0f;  ///< seconds before an interstitial can be closed
  float rewardedSeconds = 5.0f;         ///< length of a rewarded video's countdown
  float skipAfter = 1.0f;               ///< when a scripted skip closes the video

  /// Takes "--ads=ready|none" or "--ads-reward=earned|skipped". Returns false
  /// for any other argument; `error` is set when the argument is one of these
  /// with a value that is not understood (the options are left unchanged).
  static bool ParseArgument(std::string_view arg, AdOverlayOptions& options, std::string& error);
};

class AdOverlay final : public AdPresenter {
 public:
  explicit AdOverlay(AdOverlayOptions options = {});
  ~AdOverlay() override;

  /// Installs a new overlay as the presenter of the current runtime's advertising
  /// when it is the desktop backend; returns it (nullptr for another backend).
  static std::shared_ptr<AdOverlay> Install(AdOverlayOptions options = {});

  const AdOverlayOptions& options() const { return options_; }
  void SetOptions(const AdOverlayOptions& options) { options_ = options; }

  // ---- AdPresenter ----
  void SetBannerVisible(bool visible, BannerPosition position, const std::string& unitId) override;
  bool IsReady(AdFormat format) const override;
  void Present(AdFormat format, const std::string& unitId,
               std::function<void(bool completed)> closed) override;

  /// The overlay's scene object and state (made on first use in the current runtime).
  AdOverlayView& view();

 private:
  AdOverlayOptions options_;
  Ref<AdOverlayView> view_;
};

}  // namespace engine::ui
