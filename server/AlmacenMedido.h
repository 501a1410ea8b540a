/*
 * Wraps one PlayerStore in another: each override passes its arguments on to the wrapped store
 * inside a lambda, and Medir runs that lambda, times it and looks at its result. The result goes
 * back to the caller unchanged, so code written against PlayerStore works the same with or without
 * the measuring. Store and metrics are held by reference, so both must outlive this object.
 */
#pragma once
// A store that times every call of the one it wraps and counts the calls the database could
// not answer (tapete_store_call_seconds, tapete_store_errors_total).
#include <chrono>
#include <utility>

#include "Metricas.h"
#include "PlayerStore.h"

namespace tapete::server {

class AlmacenMedido final : public PlayerStore {
 public:
  AlmacenMedido(PlayerStore& store, Metricas& m) : store_(store), m_(m) {}

 private:
  // Asks only for ok() and error() of what f returns, so it serves StoreResult and StoreStatus
  // alike. The lambdas capture their parameters by reference, which holds because f has finished
  // before Medir returns.
  template <class F>
  auto Medir(F&& f) -> decltype(f()) {
    // The steady clock is not moved by changes of the system time, so no duration can come out
    // negative.
    const auto t0 = std::chrono::steady_clock::now();
    auto r = f();
    m_.almacen.Observar(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    // Other errors are timed but not counted. Relaxed order is enough for a counter that no other
    // data depends on.
    if (!r.ok() && r.error() == StoreError::unavailable) m_.erroresAlmacen.fetch_add(1, std::memory_order_relaxed);
    return r;
  }

 public:
  StoreResult<NewPlayer> createPlayer() override { return Medir([&] { return store_.createPlayer(); }); }
  StoreResult<StoredPlayer> verifyPlayer(std::string_view id, std::string_view token) override {
    return Medir([&] { return store_.verifyPlayer(id, token); });
  }
  StoreStatus changeNick(std::string_view id, std::string_view nick) override {
    return Medir([&] { return store_.changeNick(id, nick); });
  }
  StoreStatus changeNickAndAvatar(std::string_view id, std::string_view nick, std::int32_t idavatar) override {
    return Medir([&] { return store_.changeNickAndAvatar(id, nick, idavatar); });
  }
  StoreStatus changeAvatar(std::string_view id, std::int32_t idavatar) override {
    return Medir([&] { return store_.changeAvatar(id, idavatar); });
  }
  StoreStatus changeVoz(std::string_view id, std::int32_t voz) override {
    return Medir([&] { return store_.changeVoz(id, voz); });
  }
  StoreResult<std::int64_t> addMatchPoints(std::string_view id, std::int64_t points, std::string_view month) override {
    return Medir([&] { return store_.addMatchPoints(id, points, month); });
  }
  StoreResult<std::vector<MonthLine>> monthTop(std::string_view month, int limit) override {
    return Medir([&] { return store_.monthTop(month, limit); });
  }
  StoreResult<MonthPosition> monthPosition(std::string_view id, std::string_view month) override {
    return Medir([&] { return store_.monthPosition(id, month); });
  }
  StoreResult<std::optional<WinnerLine>> recordMonthWinner(std::string_view month) override {
    return Medir([&] { return store_.recordMonthWinner(month); });
  }
  StoreResult<std::vector<WinnerLine>> winners() override { return Medir([&] { return store_.winners(); }); }

 private:
  PlayerStore& store_;
  Metricas& m_;
};

}  // namespace tapete::server
