#pragma once
// A list of at most N plain values kept in place: hands, tricks, piles, a game's events.
// Its slots are not constructed until written, so making one (for every deal, every turn
// of a bot) costs nothing for the slots it never uses.

#include <cstddef>
#include <initializer_list>
#include <new>
#include <span>
#include <type_traits>

namespace Reglas {

template <class T, std::size_t N>
class ListaFija {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  ListaFija() {}  // the slots stay unwritten
  ListaFija(std::initializer_list<T> init) {
    for (const T& x : init) push_back(x);
  }
  ListaFija(std::span<const T> init) {
    for (const T& x : init) push_back(x);
  }
  ListaFija(const ListaFija& o) { Copiar(o); }
  ListaFija& operator=(const ListaFija& o) {
    if (this != &o) Copiar(o);
    return *this;
  }

  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  static constexpr std::size_t capacity() { return N; }
  void clear() { n_ = 0; }

  // Beyond capacity the element is dropped: callers never exceed N by construction.
  void push_back(const T& x) {
    if (n_ < N) new (slots_ + n_++ * sizeof(T)) T(x);
  }
  // A value-initialised element built in its slot; beyond capacity the last one is reused.
  T& emplace_back() {
    if (n_ < N) ++n_;
    return *new (slots_ + (n_ - 1) * sizeof(T)) T{};
  }
  // Removes the element at i and keeps the order of the rest.
  void erase_at(std::size_t i) {
    T* a = data();
    for (std::size_t k = i; k + 1 < n_; ++k) a[k] = a[k + 1];
    if (i < n_) --n_;
  }
  // Removes the first element equal to x; false when there is none.
  bool remove(const T& x) {
    for (std::size_t i = 0; i < n_; ++i)
      if (data()[i] == x) {
        erase_at(i);
        return true;
      }
    return false;
  }
  bool contains(const T& x) const {
    for (std::size_t i = 0; i < n_; ++i)
      if (data()[i] == x) return true;
    return false;
  }

  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[n_ - 1]; }
  const T& back() const { return data()[n_ - 1]; }
  T* begin() { return data(); }
  T* end() { return data() + n_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + n_; }

  operator std::span<const T>() const { return {data(), n_}; }
  std::span<const T> span() const { return {data(), n_}; }

 private:
  T* data() { return std::launder(reinterpret_cast<T*>(slots_)); }
  const T* data() const { return std::launder(reinterpret_cast<const T*>(slots_)); }
  // Only the written slots are copied.
  void Copiar(const ListaFija& o) {
    n_ = 0;
    for (const T& x : o) push_back(x);
  }

  alignas(T) unsigned char slots_[N * sizeof(T)];
  std::size_t n_ = 0;
};

}  // namespace Reglas
