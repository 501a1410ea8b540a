#pragma once
// The next deadline of every connection, soonest first, in one binary heap
// that the server's single timer follows. Each entry knows its place in the
// heap, so moving or dropping a deadline costs O(log n) and leaves nothing
// stale behind: the heap holds at most one entry per connection.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tapete::sio::detail {

using Clock = std::chrono::steady_clock;

// What the heap orders; the owner derives from it.
struct Timed {
  static constexpr std::size_t kNotIn = SIZE_MAX;
  Clock::time_point due = Clock::time_point::max();
  std::size_t heapPos = kNotIn;
};

class Deadlines {
 public:
  // Clock::time_point::max() takes `t` out.
  void set(Timed& t, Clock::time_point due) {
    if (due == Clock::time_point::max()) return remove(t);
    const Clock::time_point was = t.due;
    t.due = due;
    if (t.heapPos == Timed::kNotIn) {
      t.heapPos = heap_.size();
      heap_.push_back(&t);
      up(t.heapPos);
    } else if (due < was) {
      up(t.heapPos);
    } else {
      down(t.heapPos);
    }
  }

  void remove(Timed& t) {
    t.due = Clock::time_point::max();
    const std::size_t i = t.heapPos;
    if (i == Timed::kNotIn) return;
    t.heapPos = Timed::kNotIn;
    Timed* last = heap_.back();
    heap_.pop_back();
    if (last == &t) return;
    put(i, last);
    up(i);
    down(last->heapPos);
  }

  // The soonest, or nullptr.
  Timed* top() const { return heap_.empty() ? nullptr : heap_.front(); }
  std::size_t size() const { return heap_.size(); }

 private:
  void put(std::size_t i, Timed* t) {
    heap_[i] = t;
    t->heapPos = i;
  }
  void up(std::size_t i) {
    Timed* t = heap_[i];
    while (i > 0) {
      const std::size_t parent = (i - 1) / 2;
      if (!(t->due < heap_[parent]->due)) break;
      put(i, heap_[parent]);
      i = parent;
    }
    put(i, t);
  }
  void down(std::size_t i) {
    Timed* t = heap_[i];
    for (;;) {
      std::size_t child = 2 * i + 1;
      if (child >= heap_.size()) break;
      if (child + 1 < heap_.size() && heap_[child + 1]->due < heap_[child]->due) ++child;
      if (!(heap_[child]->due < t->due)) break;
      put(i, heap_[child]);
      i = child;
    }
    put(i, t);
  }

  std::vector<Timed*> heap_;
};

}  // namespace tapete::sio::detail
