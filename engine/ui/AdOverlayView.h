#pragma once
// AdOverlayView: the scene side of AdOverlay — a canvas above everything else
// (kept across scene loads) holding the banner strip and the full-screen ad
// with its title, countdown and close button. It counts on the real clock.
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/services/Advertising.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine::ui {

class AdOverlayView final : public Behaviour {
  SAWDASH_COMPONENT(AdOverlayView)
 public:
  /// Canvas order of the overlay: above every game canvas.
  static constexpr int kSortingOrder = 30000;

  /// Builds the overlay under a new root object kept across scene loads.
  static AdOverlayView* Create();

  void ShowBanner(bool visible, BannerPosition position, const std::string& unitId);
  bool bannerVisible() const;
  /// Puts a full-screen ad up; `closed(completed)` is called once when it goes.
  void Show(AdFormat format, const std::string& unitId, const AdOverlayOptions& options,
            std::function<void(bool completed)> closed);
  bool showing() const { return showing_; }
  AdFormat format() const { return format_; }
  /// Seconds shown so far (real time).
  float elapsed() const { return elapsed_; }
  /// Whole seconds left on the countdown the player sees.
  int secondsLeft() const;
  bool closeButtonShown() const;
  /// The close button, as the player presses it.
  Button* closeButton() const { return close_.get(); }
  /// What the close button does: ends the ad, earned only if the countdown is over.
  void Close();

  void Update() override;
  void Fields(FieldVisitor& v) override;

 private:
  void Build();
  void Refresh();
  void Finish(bool completed);
  float Countdown() const;
  bool CountdownOver() const;

  Ref<Canvas> canvas_;
  Ref<Image> banner_;
  Ref<Text> bannerText_;
  Ref<Image> cover_;
  Ref<Text> title_;
  Ref<Text> countdown_;
  Ref<Button> close_;
  bool showing_ = false;
  AdFormat format_ = AdFormat::Interstitial;
  AdOverlayOptions options_;
  float elapsed_ = 0;
  std::function<void(bool)> closed_;
};

}  // namespace engine::ui
