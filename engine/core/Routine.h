// Routines: C++20 coroutines started by a component, resumed by the world once per frame after the
// updates (frame stage 4).
//
//   mb::Routine Blink() {
//     co_await mb::WaitForSeconds(0.5f);   // scaled game time; never resumes while the time scale is 0
//     co_await mb::WaitForSecondsRealtime(1);
//     co_await mb::NextFrame();
//   }
//   StartRoutine(Blink());
//
// A routine runs synchronously up to its first wait when started. It ends when it returns, when its
// component is destroyed, when the component's object becomes inactive, or on StopRoutine /
// StopAllRoutines. Its frame is destroyed then, so locals are released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <utility>

#include "engine/core/Coroutine.h"

namespace mb {

enum class WaitKind : uint8_t { None, Frame, Scaled, Unscaled, Until };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double seconds = 0;                 // for Scaled / Unscaled: how long, from the moment of waiting
  std::function<bool()> condition;    // for Until
};

namespace detail {
// Coroutine frames come from free lists by size (in steps of 64 bytes, up to 2 KiB), kept per thread:
// a routine started in play reuses the frame of one that ended before, so starting it allocates
// nothing once a routine of its size has run.
class RoutineFrames {
 public:
  static void* Take(std::size_t size) {
    const std::size_t c = Class(size);
    if (c >= kClasses) return ::operator new(size);
    Lists& lists = Mine();
    if (Block* b = lists.free[c]) {
      lists.free[c] = b->next;
      return b;
    }
    return ::operator new((c + 1) * kStep);
  }
  static void Give(void* p, std::size_t size) noexcept {
    const std::size_t c = Class(size);
    if (c >= kClasses) {
      ::operator delete(p);
      return;
    }
    Lists& lists = Mine();
    auto* b = static_cast<Block*>(p);
    b->next = lists.free[c];
    lists.free[c] = b;
  }

 private:
  static constexpr std::size_t kStep = 64;
  static constexpr std::size_t kClasses = 32;
  struct Block {
    Block* next;
  };
  struct Lists {
    Block* free[kClasses] = {};
    ~Lists() {
      for (Block*& head : free)
        while (head) ::operator delete(std::exchange(head, head->next));
    }
  };
  static std::size_t Class(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }
  static Lists& Mine() {
    static thread_local Lists lists;
    return lists;
  }
};
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    static void* operator new(std::size_t size) { return detail::RoutineFrames::Take(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::RoutineFrames::Give(p, size); }
    Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : _handle(h) {}
  Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (_handle) _handle.destroy();
      _handle = std::exchange(o._handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (_handle) _handle.destroy();
  }
  // Hands the coroutine frame over to the scheduler.
  Handle Release() { return std::exchange(_handle, {}); }

 private:
  Handle _handle{};
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter WaitForSeconds(double seconds) { return {{WaitKind::Scaled, seconds, {}}}; }
inline detail::WaitAwaiter WaitForSecondsRealtime(double seconds) { return {{WaitKind::Unscaled, seconds, {}}}; }
inline detail::WaitAwaiter NextFrame() { return {{WaitKind::Frame, 0, {}}}; }
// Checked once per frame at the routine stage; resumes in the first frame it returns true.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {{WaitKind::Until, 0, std::move(condition)}};
}

// Identifies a started routine so that it can be stopped.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace mb
