/*
 * Renders the server's counters, gauges and timing histograms as Prometheus exposition text. Texto
 * builds the whole answer in one string, passing it to helpers that append a HELP/TYPE header and
 * then the samples. Each value is loaded from its atomic separately, so a scrape is no snapshot of
 * one instant across metrics. Histograms take in durations through Observar and keep separate
 * bucket counts, which become cumulative only when written.
 */
#include "Metricas.h"

#include <cmath>
#include <cstdio>

namespace tapete::server {
namespace {

// Nine significant digits keep bucket limits short: 0.005 prints as "0.005", not as its full
// binary expansion.
std::string Numero(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", x);
  return b;
}

// Goes once before all samples of a metric, so metrics with several labels call it directly
// instead of going through Uno.
void Cabecera(std::string& out, std::string_view nombre, std::string_view tipo, std::string_view ayuda) {
  out.append("# HELP ").append(nombre).append(" ").append(ayuda).append("\n");
  out.append("# TYPE ").append(nombre).append(" ").append(tipo).append("\n");
}

template <class T>
void Uno(std::string& out, std::string_view nombre, std::string_view tipo, std::string_view ayuda,
         const std::atomic<T>& v) {
  Cabecera(out, nombre, tipo, ayuda);
  out.append(nombre).append(" ").append(std::to_string(v.load(std::memory_order_relaxed))).append("\n");
}

}  // namespace

// The limits must ascend, since Observar stops at the first one that fits. The extra count is for
// durations above the last limit.
Histograma::Histograma(std::initializer_list<double> limites) : limites_(limites), cuentas_(limites.size() + 1) {}

// Limits are inclusive, as "le" requires: with limits 0.1 and 0.5, 0.1 lands in bucket 0, 0.3 in
// bucket 1 and 2.0 in the last.
void Histograma::Observar(double segundos) {
  std::size_t i = 0;
  while (i < limites_.size() && segundos > limites_[i]) ++i;
  cuentas_[i].fetch_add(1, std::memory_order_relaxed);
  // The sum is kept in whole nanoseconds, so 0.0015 s adds 1500000. A negative duration counts as
  // zero; cast to unsigned it would wrap to a huge value.
  sumaNs_.fetch_add(static_cast<std::uint64_t>(std::llround(std::max(0.0, segundos) * 1e9)), std::memory_order_relaxed);
}

// Writes samples only: the caller puts the header first, under the same name.
void Histograma::Escribir(std::string& out, std::string_view nombre) const {
  std::uint64_t acumulado = 0;
  for (std::size_t i = 0; i <= limites_.size(); ++i) {
    // Stored counts 2, 3, 1 come out as 2, 5, 6, and 6 is also the "_count".
    acumulado += cuentas_[i].load(std::memory_order_relaxed);
    out.append(nombre).append("_bucket{le=\"").append(i < limites_.size() ? Numero(limites_[i]) : "+Inf");
    out.append("\"} ").append(std::to_string(acumulado)).append("\n");
  }
  // The count is the buckets' own total, so the two never disagree within one scrape.
  out.append(nombre).append("_sum ").append(Numero(sumaNs_.load(std::memory_order_relaxed) / 1e9)).append("\n");
  out.append(nombre).append("_count ").append(std::to_string(acumulado)).append("\n");
}

std::string_view EtiquetaRechazo(MotivoRechazo m) {
  switch (m) {
    case MotivoRechazo::sinAsiento: return "no_seat";
    case MotivoRechazo::sinJuego: return "no_game";
    case MotivoRechazo::otraMesa: return "wrong_table";
    case MotivoRechazo::otroAsiento: return "wrong_seat";
    case MotivoRechazo::fueraDeTurno: return "out_of_turn";
    case MotivoRechazo::juegoTerminado: return "game_over";
    case MotivoRechazo::apuestaNoValida: return "bid_not_allowed";
    case MotivoRechazo::cartaNoEnMano: return "card_not_in_hand";
    case MotivoRechazo::cartaNoValida: return "card_not_allowed";
    case MotivoRechazo::canteNoValido: return "song_not_allowed";
  }
  // Reached only by a value outside the cases above.
  return "other";
}

std::string Metricas::Texto() const {
  std::string out;
  out.reserve(8192);
  Uno(out, "tapete_connections", "gauge", "Socket.IO connections joined.", conexiones);
  Uno(out, "tapete_identities_bound", "gauge", "Connections bound to a player by PlayerData.", identidades);
  Cabecera(out, "tapete_tables", "gauge", "Tables by state: waiting (seats held, no match) or playing.");
  // Both states share one header, hence no Uno here.
  out += "tapete_tables{state=\"waiting\"} " + std::to_string(mesasEsperando.load()) + "\n";
  out += "tapete_tables{state=\"playing\"} " + std::to_string(mesasJugando.load()) + "\n";
  Uno(out, "tapete_matches_finished_total", "counter", "Matches played to their end.", partidasTerminadas);
  Uno(out, "tapete_cards_total", "counter", "Cards played (people and server players).", cartas);
  Uno(out, "tapete_bids_total", "counter", "Bids made (people and server players).", apuestas);
  Cabecera(out, "tapete_moves_refused_total", "counter", "Bids, cards and songs of people refused, by reason.");
  // The index serves as both the enum value and the slot in rechazos, so the reasons must run from
  // 0 without gaps. Reasons still at zero are written too.
  for (std::size_t i = 0; i < kMotivosRechazo; ++i)
    out.append("tapete_moves_refused_total{reason=\"")
        .append(EtiquetaRechazo(static_cast<MotivoRechazo>(i)))
        .append("\"} ")
        .append(std::to_string(rechazos[i].load(std::memory_order_relaxed)))
        .append("\n");
  Uno(out, "tapete_chat_lines_dropped_total", "counter", "Chat lines dropped by the rate limit.", chatDescartadas);
  Uno(out, "tapete_messages_received_total", "counter", "Engine.IO messages received.", mensajesEntrada);
  Uno(out, "tapete_messages_sent_total", "counter", "Engine.IO messages sent.", mensajesSalida);
  Uno(out, "tapete_received_bytes_total", "counter", "Bytes read from the players' sockets.", bytesEntrada);
  Uno(out, "tapete_sent_bytes_total", "counter", "Bytes written to the players' sockets.", bytesSalida);
  Uno(out, "tapete_store_errors_total", "counter", "Store calls that failed for want of the database.",
      erroresAlmacen);
  Cabecera(out, "tapete_store_call_seconds", "histogram", "Time of each store call on the game thread.");
  almacen.Escribir(out, "tapete_store_call_seconds");
  Cabecera(out, "tapete_loop_turn_seconds", "histogram",
           "Time of each turn of the game loop over the ready connections.");
  vuelta.Escribir(out, "tapete_loop_turn_seconds");
  return out;
}

}  // namespace tapete::server
