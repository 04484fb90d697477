// A callable with fixed inline storage that never touches the heap. Tweens keep their getters, setters
// and callbacks in pooled slots, so a capture that does not fit is a compile error, not a hidden
// allocation (std::function allocates for captures over 16 bytes).
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace mb {

template <class Signature, size_t Capacity = 48>
class InlineFunction;

template <class R, class... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  static constexpr size_t kCapacity = Capacity;

  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)

  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> && std::is_invocable_r_v<R, F&, Args...>)
  InlineFunction(F&& f) {  // NOLINT(google-explicit-constructor): lambdas convert like to std::function
    using Fn = std::remove_cvref_t<F>;
    static_assert(sizeof(Fn) <= Capacity, "capture too large for InlineFunction: capture less or by pointer");
    static_assert(alignof(Fn) <= alignof(std::max_align_t), "over-aligned capture");
    ::new (static_cast<void*>(_storage)) Fn(std::forward<F>(f));
    _invoke = [](void* self, Args... args) -> R {
      return (*static_cast<Fn*>(self))(std::forward<Args>(args)...);
    };
    if constexpr (!std::is_trivially_copyable_v<Fn> || !std::is_trivially_destructible_v<Fn>) {
      _manage = [](void* dst, void* src) {
        if (dst) ::new (dst) Fn(std::move(*static_cast<Fn*>(src)));
        static_cast<Fn*>(src)->~Fn();
      };
    }
  }

  InlineFunction(InlineFunction&& other) noexcept { MoveFrom(other); }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this != &other) {
      Reset();
      MoveFrom(other);
    }
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { Reset(); }

  void Reset() {
    if (_manage) _manage(nullptr, _storage);
    _invoke = nullptr;
    _manage = nullptr;
  }
  explicit operator bool() const { return _invoke != nullptr; }
  R operator()(Args... args) const { return _invoke(_storage, std::forward<Args>(args)...); }

 private:
  void MoveFrom(InlineFunction& other) {
    if (!other._invoke) return;
    if (other._manage) {
      other._manage(_storage, other._storage);
    } else {
      std::memcpy(_storage, other._storage, Capacity);
    }
    _invoke = std::exchange(other._invoke, nullptr);
    _manage = std::exchange(other._manage, nullptr);
  }

  using Invoke = R (*)(void*, Args...);
  using Manage = void (*)(void* dst, void* src);  // move into dst (if any), then destroy src
  alignas(std::max_align_t) mutable unsigned char _storage[Capacity];
  Invoke _invoke = nullptr;
  Manage _manage = nullptr;
};

static_assert(sizeof(InlineFunction<void()>) <= 64, "a tween callback fits one cache line");

}  // namespace mb
