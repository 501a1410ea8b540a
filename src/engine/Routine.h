#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace tapete::engine {

namespace detail {
struct RoutineSlot;
}

using RoutineId = std::uint64_t;

// A stepwise routine: a C++20 coroutine returning Routine, started by a behaviour
// (Behaviour::startRoutine) which owns it. Inside it:
//   co_await wait(1.5);        // game clock: stands still while timeScale is 0
//   co_await waitReal(3.0);    // real time
//   co_await nextFrame();
//   co_await waitUntil([&]{ return ready; });  // checked once per frame
//   co_await otherRoutine();   // runs a nested routine to its end
// A started routine runs at once up to its first co_await; afterwards it is resumed once per frame
// in the routine phase (after every Update), never in the frame it suspended in. Destroying the
// owner or its node, or stopping the routine, destroys the coroutine frame: it is never resumed.
class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    detail::RoutineSlot* slot = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;  // logs; the whole routine ends
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  Handle release() { return std::exchange(h_, {}); }

  // Awaiting a routine from another routine: the nested one runs within the same owner.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  explicit Routine(Handle h) : h_(h) {}
  void reset() {
    if (h_) std::exchange(h_, {}).destroy();
  }
  Handle h_;
};

enum class WaitKind { Frame, Game, Real, Until };

struct WaitAwaiter {
  WaitKind kind = WaitKind::Frame;
  double seconds = 0.0;
  std::function<bool()> until;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

WaitAwaiter wait(double seconds);      // game clock
WaitAwaiter waitReal(double seconds);  // real time
WaitAwaiter nextFrame();
WaitAwaiter waitUntil(std::function<bool()> condition);

}  // namespace tapete::engine
