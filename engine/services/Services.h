#pragma once
// Services: the one place through which game code reaches the platform
// services (analytics, advertising). One set per Runtime, so every test's
// fresh Runtime starts with fresh services.
//
//   engine::Services::Get().analytics().AddProgressionEvent(...);
//
// By default the desktop backends are used (LocalAnalytics, LocalAdvertising),
// created on first use with the data folder known at that moment. The app sets
// the data folder at start-up; tests install doubles:
//
//   auto& ads = Services::Get().Install(std::make_unique<AdvertisingDouble>());
#include <filesystem>
#include <memory>
#include <type_traits>

#include "engine/services/Advertising.h"
#include "engine/services/Analytics.h"

namespace engine {

class Runtime;
class LocalAnalytics;
class LocalAdvertising;

class Services {
 public:
  explicit Services(Runtime& runtime);
  ~Services();

  /// The services of the current Runtime.
  static Services& Get();

  Analytics& analytics();
  Advertising& advertising();

  /// Replaces the analytics backend; returns it typed, for tests.
  template <class T>
  requires std::is_base_of_v<Analytics, T> T& Install(std::unique_ptr<T> backend) {
    T& ref = *backend;
    SetAnalytics(std::move(backend));
    return ref;
  }
  /// Replaces the advertising backend; returns it typed, for tests.
  template <class T>
  requires std::is_base_of_v<Advertising, T> T& Install(std::unique_ptr<T> backend) {
    T& ref = *backend;
    SetAdvertising(std::move(backend));
    return ref;
  }
  void SetAnalytics(std::unique_ptr<Analytics> backend);
  void SetAdvertising(std::unique_ptr<Advertising> backend);

  /// The user's data folder (analytics.jsonl, advertising.json); also handed
  /// to the desktop backends already created.
  void SetDataFolder(std::filesystem::path folder);
  const std::filesystem::path& DataFolder() const { return dataFolder_; }

 private:
  std::filesystem::path dataFolder_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<Advertising> advertising_;
  LocalAnalytics* localAnalytics_ = nullptr;      // analytics_ when it is the desktop backend
  LocalAdvertising* localAdvertising_ = nullptr;  // advertising_ when it is the desktop backend
};

}  // namespace engine
