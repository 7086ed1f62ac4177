/*
 * Connects desktop advertising to the view that draws the ads, and reads the matching command line
 * options. Install puts an overlay in place as presenter; banner and full-screen requests then go
 * to the view, which is made on first use and does the timing and closing.
 */
#include "engine/ui/AdOverlay.h"

#include <utility>

#include "engine/services/LocalAdvertising.h"
#include "engine/services/Services.h"
#include "engine/ui/AdOverlayView.h"

namespace engine::ui {

// True means the argument was recognised, even with a bad value, so callers must check error too;
// it is not cleared on success. The prefixes cannot clash: --ads-reward=earned has a dash where
// --ads= needs its equals sign.
bool AdOverlayOptions::ParseArgument(std::string_view arg, AdOverlayOptions& options, std::string& error) {
  constexpr std::string_view kAds = "--ads=", kReward = "--ads-reward=";
  if (arg.starts_with(kAds)) {
    const std::string_view v = arg.substr(kAds.size());
    if (v == "ready")
      options.ready = true;
    else if (v == "none")
      options.ready = false;
    else
      error = "--ads: expected ready or none, got \"" + std::string(v) + "\"";
    return true;
  }
  if (arg.starts_with(kReward)) {
    const std::string_view v = arg.substr(kReward.size());
    if (v == "earned")
      options.reward = Outcome::Earned;
    else if (v == "skipped")
      options.reward = Outcome::Skipped;
    else
      error = "--ads-reward: expected earned or skipped, got \"" + std::string(v) + "\"";
    return true;
  }
  return false;
}

AdOverlay::AdOverlay(AdOverlayOptions options) : options_(options) {}

AdOverlay::~AdOverlay() = default;

std::shared_ptr<AdOverlay> AdOverlay::Install(AdOverlayOptions options) {
  auto* local = dynamic_cast<LocalAdvertising*>(&Services::Get().advertising());
  if (!local) return nullptr;
  auto overlay = std::make_shared<AdOverlay>(options);
  local->SetPresenter(overlay);
  return overlay;
}

AdOverlayView& AdOverlay::view() {
  // A destroyed view (another runtime, a torn-down scene) is made again.
  if (!view_) view_ = AdOverlayView::Create();
  return *view_;
}

void AdOverlay::SetBannerVisible(bool visible, BannerPosition position, const std::string& unitId) {
  view().ShowBanner(visible, position, unitId);
}

bool AdOverlay::IsReady(AdFormat format) const {
  if (format == AdFormat::Banner) return true;
  // Asks the view without creating one: before its first use nothing can be showing, so the ready
  // option decides alone.
  return options_.ready && !(view_ && view_->showing());
}

void AdOverlay::Present(AdFormat format, const std::string& unitId,
                        std::function<void(bool completed)> closed) {
  // The view copies the options, so SetOptions during an ad affects the next one.
  view().Show(format, unitId, options_, std::move(closed));
}

}  // namespace engine::ui
