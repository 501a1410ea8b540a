#pragma once
// At most `maximo` requests of one kind per `ventana`: chat messages, identities, nick and
// seat changes, wrong private-table codes. The times are given by the caller, so tests step them.

#include <chrono>
#include <deque>

namespace tapete::server {

class Limite {
 public:
  using Instante = std::chrono::steady_clock::time_point;
  Limite(int maximo, std::chrono::milliseconds ventana) : maximo_(maximo), ventana_(ventana) {}

  // True when a request made at `t` may go ahead (and counts it).
  bool Admitir(Instante t) {
    Olvidar(t);
    if (static_cast<int>(hechos_.size()) >= maximo_) return false;
    hechos_.push_back(t);
    return true;
  }
  // Full at `t`, counting apart from admitting: for a limit where only some attempts count
  // (the wrong codes) and every attempt is refused while it is full.
  bool Lleno(Instante t) {
    Olvidar(t);
    return static_cast<int>(hechos_.size()) >= maximo_;
  }
  void Anotar(Instante t) { hechos_.push_back(t); }
  // Nothing counted any more at `t`: the limit can be dropped.
  bool Vacio(Instante t) {
    Olvidar(t);
    return hechos_.empty();
  }

 private:
  void Olvidar(Instante t) {
    while (!hechos_.empty() && t - hechos_.front() >= ventana_) hechos_.pop_front();
  }

  int maximo_;
  std::chrono::milliseconds ventana_;
  std::deque<Instante> hechos_;
};

// The chat of one player: 5 messages in any 5 s.
inline Limite LimiteChat() { return Limite(5, std::chrono::seconds(5)); }

}  // namespace tapete::server
