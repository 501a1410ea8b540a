#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tapete::engine {

using ListenerId = std::uint64_t;

// A disconnect-on-destruction handle returned by Signal::subscribe. Safe when the signal dies first.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
  Subscription(Subscription&& o) noexcept : disconnect_(std::exchange(o.disconnect_, {})) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      disconnect_ = std::exchange(o.disconnect_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset() {
    if (disconnect_) std::exchange(disconnect_, {})();
  }
  bool connected() const { return static_cast<bool>(disconnect_); }

 private:
  std::function<void()> disconnect_;
};

// A list of callbacks (button clicks, value changes, back key ...). Listeners may be added or
// removed while the signal is being invoked: a listener removed during an invocation is not
// called afterwards, one added during it is called from the next invocation on.
template <class... Args>
class Signal {
 public:
  using Fn = std::function<void(Args...)>;

  Signal() : state_(std::make_shared<State>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  ListenerId addListener(Fn fn) {
    ListenerId id = ++state_->nextId;
    state_->entries.push_back({id, std::make_shared<Fn>(std::move(fn))});
    return id;
  }

  void removeListener(ListenerId id) { remove(*state_, id); }
  void removeAllListeners() { state_->entries.clear(); }
  std::size_t listenerCount() const { return state_->entries.size(); }

  // Scoped listener: removed when the returned Subscription is destroyed or reset.
  [[nodiscard]] Subscription subscribe(Fn fn) {
    ListenerId id = addListener(std::move(fn));
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) remove(*s, id);
    });
  }

  void invoke(Args... args) const {
    auto keep = state_;  // a listener may destroy the owner of this signal
    std::vector<Entry> snapshot = keep->entries;
    for (const Entry& e : snapshot) {
      if (!contains(*keep, e.id)) continue;
      (*e.fn)(args...);
    }
  }

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<Fn> fn;
  };
  struct State {
    ListenerId nextId = 0;
    std::vector<Entry> entries;
  };

  static void remove(State& s, ListenerId id) {
    for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
      if (it->id == id) {
        s.entries.erase(it);
        return;
      }
    }
  }
  static bool contains(const State& s, ListenerId id) {
    for (const Entry& e : s.entries)
      if (e.id == id) return true;
    return false;
  }

  std::shared_ptr<State> state_;
};

}  // namespace tapete::engine
