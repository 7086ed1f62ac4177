#pragma once
// Event<Args...>: a multicast list of handlers called in subscription order.
//
//   Event<> onGameStarted;
//   onGameStarted.Add(this, &UIManager::GameStartedUI);
//   onGameStarted.Remove(this, &UIManager::GameStartedUI);  // exactly that pair
//   onGameStarted.Invoke();
//
// A handler may add or remove handlers while the event is raised: removed ones
// are not called any more, added ones are called from the next raise on.
// A handler whose object (an engine Object) has been destroyed is skipped.
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class... Args>
class Event {
 public:
  /// Subscribes obj->fn. The same pair may be added twice (called twice).
  template <class T>
  void Add(T* obj, void (T::*fn)(Args...)) {
    Handler h;
    h.target = obj;
    StoreKey(h, fn);
    if constexpr (std::is_base_of_v<Object, T>) h.life = obj->Life();
    h.call = [obj, fn](Args... a) { (obj->*fn)(a...); };
    handlers_.push_back(std::move(h));
  }
  /// Subscribes a callable owned by `owner`; RemoveAll(owner) removes it.
  void Add(const void* owner, std::function<void(Args...)> fn) {
    Handler h;
    h.target = owner;
    h.call = std::move(fn);
    handlers_.push_back(std::move(h));
  }
  /// The same for an owner that is an engine object: skipped once it is
  /// destroyed, like a member-function handler (a lambda capturing `this`
  /// would otherwise run on a freed behaviour).
  template <class T>
  requires std::is_base_of_v<Object, T>
  void Add(T* owner, std::function<void(Args...)> fn) {
    Add(static_cast<const void*>(owner), std::move(fn));
    handlers_.back().life = owner->Life();
  }
  /// Removes the first subscription of exactly this (object, member) pair.
  template <class T>
  bool Remove(T* obj, void (T::*fn)(Args...)) {
    Handler key;
    StoreKey(key, fn);
    for (auto& h : handlers_) {
      if (!h.removed && h.target == obj && h.keySize == key.keySize &&
          std::memcmp(h.key, key.key, key.keySize) == 0) {
        Drop(h);
        return true;
      }
    }
    return false;
  }
  /// Removes every handler of `owner` (member or callable).
  void RemoveAll(const void* owner) {
    for (auto& h : handlers_)
      if (!h.removed && h.target == owner) Drop(h);
  }
  void Clear() {
    for (auto& h : handlers_) Drop(h);
  }
  /// Calls every live handler in subscription order.
  void Invoke(Args... args) {
    ++raising_;
    const size_t n = handlers_.size();
    for (size_t i = 0; i < n; ++i) {
      if (handlers_[i].removed) continue;
      if (handlers_[i].life && !handlers_[i].life->alive) continue;
      auto call = handlers_[i].call;  // the vector may grow during the call
      call(args...);
    }
    if (--raising_ == 0 && dirty_) Compact();
  }
  void operator()(Args... args) { Invoke(args...); }
  /// Live subscriptions.
  size_t Count() const {
    size_t c = 0;
    for (auto& h : handlers_) c += h.removed ? 0 : 1;
    return c;
  }
  bool Empty() const { return Count() == 0; }

 private:
  struct Handler {
    const void* target = nullptr;
    unsigned char key[32] = {};
    size_t keySize = 0;
    std::shared_ptr<LifeFlag> life;
    std::function<void(Args...)> call;
    bool removed = false;
  };
  template <class F>
  static void StoreKey(Handler& h, F fn) {
    static_assert(sizeof(F) <= sizeof(h.key));
    std::memcpy(h.key, &fn, sizeof(F));
    h.keySize = sizeof(F);
  }
  void Drop(Handler& h) {
    h.removed = true;
    dirty_ = true;
    if (raising_ == 0) Compact();
  }
  void Compact() {
    std::erase_if(handlers_, [](const Handler& h) { return h.removed; });
    dirty_ = false;
  }

  std::vector<Handler> handlers_;
  int raising_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
