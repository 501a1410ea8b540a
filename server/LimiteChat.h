#pragma once
// At most `maximo` chat messages per `ventana` for one player; the times are given by the
// caller, so tests step them.

#include <chrono>
#include <deque>

namespace tapete::server {

class LimiteChat {
 public:
  using Instante = std::chrono::steady_clock::time_point;
  explicit LimiteChat(int maximo = 5, std::chrono::milliseconds ventana = std::chrono::seconds(5))
      : maximo_(maximo), ventana_(ventana) {}

  // True when a message sent at `t` may go out (and counts it).
  bool Admitir(Instante t) {
    while (!enviados_.empty() && t - enviados_.front() >= ventana_) enviados_.pop_front();
    if (static_cast<int>(enviados_.size()) >= maximo_) return false;
    enviados_.push_back(t);
    return true;
  }

 private:
  int maximo_;
  std::chrono::milliseconds ventana_;
  std::deque<Instante> enviados_;
};

}  // namespace tapete::server
