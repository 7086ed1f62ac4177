#pragma once
// SmallFunction<R(A...)>: a move-only callable wrapper that keeps callables of
// up to kInlineSize bytes inside itself, so tween callbacks capturing a few
// pointers, a Ref and some numbers never touch the heap. Larger callables
// still work; they are stored on the heap.
//
//   SmallFunction<void()> done = [this, ref = Ref<Transform>(t)] { ... };
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine::tween {

template <class Signature>
class SmallFunction;

template <class R, class... A>
class SmallFunction<R(A...)> {
 public:
  /// Callables up to this size (and pointer alignment) are stored inline.
  static constexpr size_t kInlineSize = 40;

  SmallFunction() = default;
  SmallFunction(std::nullptr_t) {}
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, SmallFunction> &&
           std::is_invocable_r_v<R, std::decay_t<F>&, A...>) SmallFunction(F&& f) {
    Assign(std::forward<F>(f));
  }
  SmallFunction(SmallFunction&& o) noexcept { MoveFrom(o); }
  SmallFunction& operator=(SmallFunction&& o) noexcept {
    if (this != &o) {
      Reset();
      MoveFrom(o);
    }
    return *this;
  }
  SmallFunction(const SmallFunction&) = delete;
  SmallFunction& operator=(const SmallFunction&) = delete;
  ~SmallFunction() { Reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  R operator()(A... args) { return ops_->invoke(buf_, std::forward<A>(args)...); }
  void Reset() {
    if (ops_) ops_->destroy(buf_);
    ops_ = nullptr;
  }
  /// True when the callable lives inside the wrapper (no heap block).
  bool IsInline() const { return ops_ && ops_->isInline; }

 private:
  struct Ops {
    R (*invoke)(void*, A&&...);
    void (*move)(void* dst, void* src);  // move-constructs into dst, destroys src
    void (*destroy)(void*);
    bool isInline;
  };

  template <class T>
  struct IsStdFunction : std::false_type {};
  template <class S>
  struct IsStdFunction<std::function<S>> : std::true_type {};

  template <class F>
  static constexpr bool kFitsInline = sizeof(F) <= kInlineSize &&
                                      alignof(F) <= alignof(void*) && std::is_nothrow_move_constructible_v<F>;

  template <class F>
  static constexpr Ops kInlineOps = {
      [](void* p, A&&... a) -> R { return (*static_cast<F*>(p))(std::forward<A>(a)...); },
      [](void* dst, void* src) {
        ::new (dst) F(std::move(*static_cast<F*>(src)));
        static_cast<F*>(src)->~F();
      },
      [](void* p) { static_cast<F*>(p)->~F(); },
      true,
  };
  template <class F>
  static constexpr Ops kHeapOps = {
      [](void* p, A&&... a) -> R { return (**static_cast<F**>(p))(std::forward<A>(a)...); },
      [](void* dst, void* src) { *static_cast<F**>(dst) = *static_cast<F**>(src); },
      [](void* p) { delete *static_cast<F**>(p); },
      false,
  };

  template <class F>
  void Assign(F&& f) {
    using D = std::decay_t<F>;
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D>) {
      if (f == nullptr) return;
    } else if constexpr (IsStdFunction<D>::value) {
      if (!f) return;  // an empty std::function stays empty
    }
    if constexpr (kFitsInline<D>) {
      ::new (static_cast<void*>(buf_)) D(std::forward<F>(f));
      ops_ = &kInlineOps<D>;
    } else {
      *reinterpret_cast<D**>(buf_) = new D(std::forward<F>(f));
      ops_ = &kHeapOps<D>;
    }
  }
  void MoveFrom(SmallFunction& o) {
    if (!o.ops_) return;
    o.ops_->move(buf_, o.buf_);
    ops_ = o.ops_;
    o.ops_ = nullptr;
  }

  const Ops* ops_ = nullptr;
  alignas(void*) unsigned char buf_[kInlineSize];
};

}  // namespace engine::tween
