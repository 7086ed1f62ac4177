#pragma once
// Base of everything that lives in a scene (GameObject and Component). It
// carries the life flag that handles (Ref<T>) read: once the engine destroys
// the object, every handle to it reads as absent, though the memory itself is
// released later at a safe point.
#include <cstdint>
#include <memory>

namespace engine {

struct LifeFlag {
  bool alive = true;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// False once the engine has destroyed this object.
  bool IsAlive() const { return life_->alive; }
  /// Unique for the process lifetime; increases with creation order.
  uint64_t InstanceId() const { return id_; }
  const std::shared_ptr<LifeFlag>& Life() const { return life_; }

 protected:
  void MarkDead() { life_->alive = false; }

 private:
  std::shared_ptr<LifeFlag> life_;
  uint64_t id_;
};

}  // namespace engine
