#pragma once
// AdPresenter: what puts ads on the desktop screen (the interface toolkit's
// overlay installs one into LocalAdvertising). It decides availability.
#include <functional>
#include <string>

#include "engine/services/Advertising.h"

namespace engine {

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual void SetBannerVisible(bool visible, BannerPosition position, const std::string& unitId) = 0;
  /// Whether an interstitial or a rewarded video can be shown now.
  virtual bool IsReady(AdFormat format) const = 0;
  /// Shows a full-screen ad; calls `closed(completed)` once when it goes away.
  virtual void Present(AdFormat format, const std::string& unitId,
                       std::function<void(bool completed)> closed) = 0;
};

}  // namespace engine
