#pragma once
// Member-by-member reading of received payloads. A member that is missing or
// of another JSON type rejects the whole payload: Leer() logs the event and
// the member and gives back nothing, so no handler sees half a payload.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace GameOnLine {

using Json = nlohmann::ordered_json;

// Numbers are 32-bit reals cut toward zero (3.9 -> 3, -2.5 -> -2).
std::int32_t EnteroDeNumero(double v);

// Thrown by Campo inside Leer() only.
struct Rechazo {
  std::string ruta;      // "juego.cartas[3].palo"
  std::string problema;  // "missing", "is a number, expected a string"
};

class Campo {
 public:
  explicit Campo(const Json& raiz) : v_(&raiz) {}

  Campo miembro(std::string_view nombre) const;  // of an object
  bool tiene(std::string_view nombre) const;     // present (of any type)
  Campo posicion(std::size_t i) const;           // i-th member of an object, or of an array
  std::size_t tamano() const;                    // of an array
  // The i-th member of an object, which must be the one named `nombre`: a
  // seat list read both by name and by position.
  Campo miembroEn(std::size_t i, std::string_view nombre) const;

  std::string texto() const;
  std::int32_t entero() const;
  // A value that is kept (stored, sent back): a whole number within 32 bits,
  // nothing cut or clamped; 2.9 or 1e39 rejects the payload.
  std::int32_t enteroExacto() const;
  bool bandera() const;
  bool esNumero() const { return v_->is_number(); }
  const Json& valor() const { return *v_; }
  void debeSerObjeto() const;
  void debeSerLista() const;

  std::string ruta() const;
  [[noreturn]] void rechazar(std::string problema) const;

 private:
  struct Paso {
    std::string_view nombre;  // member name, or empty for an index
    std::size_t indice = 0;
    bool esIndice = false;
  };
  Campo hijo(const Json& v, Paso p) const;
  [[noreturn]] void tipoErroneo(const char* esperado) const;

  const Json* v_;
  std::array<Paso, 8> pasos_{};
  std::uint8_t n_ = 0;
};

void RegistrarRechazo(std::string_view evento, const Rechazo& r);

// Runs a reader; a rejection becomes a log line and an empty result.
template <class F>
auto Leer(std::string_view evento, F&& lector) -> std::optional<std::invoke_result_t<F>> {
  try {
    return lector();
  } catch (const Rechazo& r) {
    RegistrarRechazo(evento, r);
    return std::nullopt;
  }
}

}  // namespace GameOnLine
