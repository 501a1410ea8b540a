#pragma once
// A list of at most N elements kept in place: a bot's hand, plan and trick never allocate.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>

namespace tapete {

template <class T, std::size_t N>
class ListaFija {
 public:
  ListaFija() = default;
  ListaFija(std::initializer_list<T> init) {
    for (const T& x : init) push_back(x);
  }

  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  static constexpr std::size_t capacity() { return N; }
  void clear() { n_ = 0; }

  // Beyond capacity the element is dropped: callers never exceed N by construction.
  void push_back(const T& x) {
    if (n_ < N) a_[n_++] = x;
  }
  // Removes the element at i and keeps the order of the rest.
  void erase_at(std::size_t i) {
    for (std::size_t k = i; k + 1 < n_; ++k) a_[k] = a_[k + 1];
    if (i < n_) --n_;
  }
  // Removes the first element equal to x; false when there is none.
  bool remove(const T& x) {
    for (std::size_t i = 0; i < n_; ++i)
      if (a_[i] == x) {
        erase_at(i);
        return true;
      }
    return false;
  }
  bool contains(const T& x) const {
    for (std::size_t i = 0; i < n_; ++i)
      if (a_[i] == x) return true;
    return false;
  }

  T& operator[](std::size_t i) { return a_[i]; }
  const T& operator[](std::size_t i) const { return a_[i]; }
  T& front() { return a_[0]; }
  const T& front() const { return a_[0]; }
  T& back() { return a_[n_ - 1]; }
  const T& back() const { return a_[n_ - 1]; }
  T* begin() { return a_.data(); }
  T* end() { return a_.data() + n_; }
  const T* begin() const { return a_.data(); }
  const T* end() const { return a_.data() + n_; }

  operator std::span<const T>() const { return {a_.data(), n_}; }
  std::span<const T> span() const { return {a_.data(), n_}; }

 private:
  std::array<T, N> a_{};
  std::size_t n_ = 0;
};

}  // namespace tapete
