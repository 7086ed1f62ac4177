#pragma once
// LocalAdvertising: the desktop advertising backend. Settings (SDK key, unit
// identifiers) come from DIR/advertising.json, read at Initialize(); with
// none configured it still works. Ads are put on screen by an AdPresenter;
// without one, no full-screen ad is ever ready and the banner is only logged.
#include <filesystem>
#include <memory>

#include "engine/services/AdPresenter.h"
#include "engine/services/AdSettings.h"
#include "engine/services/Advertising.h"

namespace engine {

class LocalAdvertising final : public Advertising {
 public:
  explicit LocalAdvertising(std::filesystem::path dataFolder = {});

  /// Where advertising.json is read from (at Initialize).
  void SetDataFolder(std::filesystem::path dataFolder);
  const AdSettings& Settings() const { return settings_; }
  /// Installs (or, with nullptr, removes) what shows the ads.
  void SetPresenter(std::shared_ptr<AdPresenter> presenter);

 protected:
  void OnInitialize() override;
  void OnBannerChanged(bool visible, BannerPosition position) override;
  bool HasAd(AdFormat format) const override;
  void Present(AdFormat format, std::function<void(bool completed)> closed) override;

 private:
  std::filesystem::path dataFolder_;
  AdSettings settings_;
  std::shared_ptr<AdPresenter> presenter_;
};

}  // namespace engine
