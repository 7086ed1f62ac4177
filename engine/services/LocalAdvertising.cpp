/*
 * Routes ad requests from the Advertising base to a replaceable presenter, adding the unit
 * identifiers that OnInitialize loads into settings_.
 */
#include "engine/services/LocalAdvertising.h"

#include <utility>

#include "engine/core/Log.h"

namespace engine {

LocalAdvertising::LocalAdvertising(std::filesystem::path dataFolder) : dataFolder_(std::move(dataFolder)) {}

void LocalAdvertising::SetDataFolder(std::filesystem::path dataFolder) {
  dataFolder_ = std::move(dataFolder);
}

void LocalAdvertising::SetPresenter(std::shared_ptr<AdPresenter> presenter) {
  presenter_ = std::move(presenter);
  // A banner already up is replayed here, because the new presenter did not receive the earlier
  // OnBannerChanged.
  if (presenter_ && IsBannerShown())
    presenter_->SetBannerVisible(true, BannerPlace(), settings_.bannerUnitId);
}

void LocalAdvertising::OnInitialize() {
  // An empty folder leaves settings_ unchanged; a folder set after this has run is not read until
  // it runs again.
  if (!dataFolder_.empty()) settings_ = AdSettings::Load(dataFolder_ / AdSettings::kFileName);
  if (settings_.Empty()) Log::Debug("Advertising: no ad settings configured");
}

void LocalAdvertising::OnBannerChanged(bool visible, BannerPosition position) {
  if (presenter_)
    presenter_->SetBannerVisible(visible, position, settings_.bannerUnitId);
  else
    Log::Debug(visible ? "Advertising: banner shown" : "Advertising: banner hidden");
}

bool LocalAdvertising::HasAd(AdFormat format) const { return presenter_ && presenter_->IsReady(format); }

void LocalAdvertising::Present(AdFormat format, std::function<void(bool completed)> closed) {
  const std::string& unit =
      format == AdFormat::RewardedVideo ? settings_.rewardedVideoUnitId : settings_.interstitialUnitId;
  // Needs a presenter: HasAd is false without one, so call this only after it returned true.
  presenter_->Present(format, unit, std::move(closed));
}

}  // namespace engine
