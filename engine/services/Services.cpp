/*
 * Owns one analytics and one advertising backend, created on first access unless one was
 * installed. A second, typed pointer to each desktop backend lets a later folder change reach it.
 */
#include "engine/services/Services.h"

#include <utility>

#include "engine/core/GameObject.h"  // Scene.h needs the complete type
#include "engine/core/Runtime.h"
#include "engine/services/LocalAdvertising.h"
#include "engine/services/LocalAnalytics.h"

namespace engine {

Services::Services(Runtime&) {}
Services::~Services() = default;

Services& Services::Get() { return Runtime::Current().System<Services>(); }

Analytics& Services::analytics() {
  if (!analytics_) {
    auto local = std::make_unique<LocalAnalytics>(dataFolder_);
    // Taken before the move, which leaves local empty.
    localAnalytics_ = local.get();
    analytics_ = std::move(local);
  }
  return *analytics_;
}

Advertising& Services::advertising() {
  if (!advertising_) {
    auto local = std::make_unique<LocalAdvertising>(dataFolder_);
    localAdvertising_ = local.get();
    advertising_ = std::move(local);
  }
  return *advertising_;
}

void Services::SetAnalytics(std::unique_ptr<Analytics> backend) {
  analytics_ = std::move(backend);
  // Null for any other backend, so SetDataFolder skips it and no pointer to the replaced one
  // remains. After a null backend, analytics() creates the default again.
  localAnalytics_ = dynamic_cast<LocalAnalytics*>(analytics_.get());
}

void Services::SetAdvertising(std::unique_ptr<Advertising> backend) {
  advertising_ = std::move(backend);
  localAdvertising_ = dynamic_cast<LocalAdvertising*>(advertising_.get());
}

void Services::SetDataFolder(std::filesystem::path folder) {
  // Kept for backends created later as well.
  dataFolder_ = std::move(folder);
  if (localAnalytics_) localAnalytics_->SetDataFolder(dataFolder_);
  if (localAdvertising_) localAdvertising_->SetDataFolder(dataFolder_);
}

}  // namespace engine
