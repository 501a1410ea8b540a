/*
 * Walks a received JSON value and turns its members into text, integers and flags. Each step down
 * gives a new Campo that points at the child value and carries the path taken so far. The first
 * mismatch throws a Rechazo holding that path as text, which Leer() catches and logs. A Campo
 * holds only a pointer, so the JSON value must outlive every Campo taken from it.
 */
#include "GameOnLine/LectorJson.h"

#include <cmath>
#include <limits>

#include "platform/Log.h"

namespace GameOnLine {

std::int32_t EnteroDeNumero(double v) {
  // Narrowing to float comes first, so large whole numbers can shift: 16777217 gives 16777216. Use
  // enteroExacto() where that matters.
  const float f = std::trunc(static_cast<float>(v));
  constexpr float lo = static_cast<float>(std::numeric_limits<std::int32_t>::min());
  // As a float this limit rounds up to 2147483648, one past the largest int32, so the test below
  // must be >= to keep that value out of the cast.
  constexpr float hi = static_cast<float>(std::numeric_limits<std::int32_t>::max());
  if (!(f >= lo)) return std::numeric_limits<std::int32_t>::min();  // also NaN
  if (f >= hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(f);
}

namespace {
const char* NombreTipo(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    default: return "not a value";
  }
}
}  // namespace

Campo Campo::hijo(const Json& v, Paso p) const {
  Campo c(v);
  c.pasos_ = pasos_;
  c.n_ = n_;
  // The path holds eight steps. Deeper ones are dropped, which shortens the reported path but does
  // not stop the reading.
  if (c.n_ < c.pasos_.size()) c.pasos_[c.n_++] = p;
  return c;
}

Campo Campo::miembro(std::string_view nombre) const {
  debeSerObjeto();
  auto it = v_->find(nombre);
  // The parent stands in as the child's value here, only so that the reported path ends in the
  // missing name.
  if (it == v_->end()) hijo(*v_, Paso{nombre}).rechazar("missing");
  return hijo(*it, Paso{nombre});
}

bool Campo::tiene(std::string_view nombre) const {
  // A member holding null counts as present, and a value that is not an object gives false instead
  // of a rejection.
  return v_->is_object() && v_->find(nombre) != v_->end();
}

Campo Campo::posicion(std::size_t i) const {
  if (v_->is_array()) {
    if (i >= v_->size()) hijo(*v_, Paso{{}, i, true}).rechazar("missing");
    return hijo((*v_)[i], Paso{{}, i, true});
  }
  debeSerObjeto();
  if (i >= v_->size()) hijo(*v_, Paso{{}, i, true}).rechazar("missing");
  // Json is an ordered_json, so position i is the order in which the members were received, not
  // alphabetical order.
  auto it = v_->begin();
  std::advance(it, static_cast<std::ptrdiff_t>(i));
  return hijo(it.value(), Paso{it.key()});
}

Campo Campo::miembroEn(std::size_t i, std::string_view nombre) const {
  debeSerObjeto();
  if (i < v_->size()) {
    auto it = v_->begin();
    std::advance(it, static_cast<std::ptrdiff_t>(i));
    // Both place and name must match: asking for "0" at position 0 of {"1":…,"0":…} is rejected,
    // although "0" exists.
    if (it.key() == nombre) return hijo(it.value(), Paso{it.key()});
    hijo(*v_, Paso{nombre}).rechazar("missing at position " + std::to_string(i) + " (found \"" +
                                     it.key() + "\")");
  }
  hijo(*v_, Paso{nombre}).rechazar("missing");
}

std::size_t Campo::tamano() const {
  debeSerLista();
  return v_->size();
}

std::string Campo::texto() const {
  if (!v_->is_string()) tipoErroneo("a string");
  return v_->get<std::string>();
}

std::int32_t Campo::entero() const {
  if (!v_->is_number()) tipoErroneo("a number");
  return EnteroDeNumero(v_->get<double>());
}

std::int32_t Campo::enteroExacto() const {
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  switch (v_->type()) {
    case Json::value_t::number_integer: {
      const auto v = v_->get<std::int64_t>();
      if (v >= lo && v <= hi) return static_cast<std::int32_t>(v);
      break;
    }
    case Json::value_t::number_unsigned:
      if (v_->get<std::uint64_t>() <= static_cast<std::uint64_t>(hi))
        return static_cast<std::int32_t>(v_->get<std::uint64_t>());
      break;
    case Json::value_t::number_float: {
      const double v = v_->get<double>();
      // 3.0 passes as 3, while 2.9 is rejected here. NaN and infinities skip this test, fail the
      // range test below and end in the final rejection.
      if (std::isfinite(v) && std::trunc(v) != v) rechazar("is " + v_->dump() + ", expected a whole number");
      if (v >= lo && v <= hi) return static_cast<std::int32_t>(v);
      break;
    }
    default:
      tipoErroneo("a number");
  }
  rechazar("is " + v_->dump() + ", outside the 32-bit range");
}

bool Campo::bandera() const {
  if (!v_->is_boolean()) tipoErroneo("a boolean");
  return v_->get<bool>();
}

void Campo::debeSerObjeto() const {
  if (!v_->is_object()) tipoErroneo("an object");
}

void Campo::debeSerLista() const {
  if (!v_->is_array()) tipoErroneo("an array");
}

std::string Campo::ruta() const {
  std::string r;
  // Names are joined by dots and indices follow in brackets; a Campo still at the root has no
  // steps and reads "(payload)".
  for (std::uint8_t k = 0; k < n_; ++k) {
    const Paso& p = pasos_[k];
    if (p.esIndice) {
      r += '[' + std::to_string(p.indice) + ']';
    } else {
      if (!r.empty()) r += '.';
      r += p.nombre;
    }
  }
  return r.empty() ? "(payload)" : r;
}

void Campo::rechazar(std::string problema) const { throw Rechazo{ruta(), std::move(problema)}; }

void Campo::tipoErroneo(const char* esperado) const {
  rechazar(std::string("is ") + NombreTipo(*v_) + ", expected " + esperado);
}

void RegistrarRechazo(std::string_view evento, const Rechazo& r) {
  tapete::platform::logLine(std::string(evento) + ": payload ignored, member \"" + r.ruta + "\" " +
                            r.problema);
}

}  // namespace GameOnLine
