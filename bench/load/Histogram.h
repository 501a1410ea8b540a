#pragma once
// Latencies in whole microseconds up to a bound (one overflow bucket past it).

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tapete::load {

class Histogram {
 public:
  static constexpr std::int64_t kMaxUs = 1000000;

  void add(std::int64_t ns) {
    const auto us = std::clamp<std::int64_t>(ns / 1000, 0, kMaxUs);
    ++counts_[static_cast<std::size_t>(us)];
    ++total_;
  }
  void merge(const Histogram& o) {
    for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += o.counts_[i];
    total_ += o.total_;
  }
  void clear() {
    std::fill(counts_.begin(), counts_.end(), 0);
    total_ = 0;
  }
  std::uint64_t total() const { return total_; }
  // The latency at quantile q (0..1), ms; 0 with no samples.
  double quantileMs(double q) const {
    if (total_ == 0) return 0;
    const auto rank = static_cast<std::uint64_t>(q * static_cast<double>(total_ - 1)) + 1;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < counts_.size(); ++i) {
      seen += counts_[i];
      if (seen >= rank) return static_cast<double>(i) / 1000.0;
    }
    return static_cast<double>(kMaxUs) / 1000.0;
  }

 private:
  std::vector<std::uint64_t> counts_ = std::vector<std::uint64_t>(kMaxUs + 1, 0);
  std::uint64_t total_ = 0;
};

}  // namespace tapete::load
