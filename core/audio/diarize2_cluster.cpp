#include "core/audio/diarize2.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace minutari::audio::diarize2 {
namespace {

// Cosine distance of unit vectors from their dot product, kept in range against rounding.
double distance_of_dot(float dot) { return std::clamp(1.0 - static_cast<double>(dot), 0.0, 2.0); }

}  // namespace

double distance(std::span<const float> a, std::span<const float> b) {
  float dot = 0.0f;
  for (std::size_t d = 0; d < std::min(a.size(), b.size()); ++d) dot += a[d] * b[d];
  return distance_of_dot(dot);
}

void scale_to_unit_length(Embedding& embedding) {
  float squares = 0.0f;
  for (float value : embedding) squares += value * value;
  const float length = std::sqrt(squares);
  if (length <= 1e-9f) return;
  for (float& value : embedding) value /= length;
}

namespace {

// The distances of every pair i < j, row after row: (0,1), (0,2), ..., (1,2), ...
class CondensedDistances {
 public:
  explicit CondensedDistances(std::span<const Embedding> embeddings)
      : count_(embeddings.size()), row_start_(count_), values_(count_ * (count_ - 1) / 2) {
    for (std::size_t i = 0; i < count_; ++i) row_start_[i] = i * count_ - i * (i + 1) / 2 - i - 1;
    fill(embeddings);
  }

  double& at(std::size_t i, std::size_t j) { return i < j ? values_[row_start_[i] + j] : values_[row_start_[j] + i]; }

 private:
  // Each pair's dot product is summed over the dimensions in order, as `distance` sums it; the embeddings are
  // held dimension by dimension so that one row's sums advance together over contiguous memory.
  void fill(std::span<const Embedding> embeddings) {
    std::size_t dims = std::numeric_limits<std::size_t>::max();
    for (const auto& embedding : embeddings) dims = std::min(dims, embedding.size());
    std::vector<float> by_dimension(dims * count_);
    for (std::size_t j = 0; j < count_; ++j) {
      for (std::size_t d = 0; d < dims; ++d) by_dimension[d * count_ + j] = embeddings[j][d];
    }
    std::vector<float> dots(count_);
    for (std::size_t i = 0; i + 1 < count_; ++i) {
      std::fill(dots.begin() + static_cast<std::ptrdiff_t>(i) + 1, dots.end(), 0.0f);
      for (std::size_t d = 0; d < dims; ++d) {
        const float a = embeddings[i][d];
        const float* column = &by_dimension[d * count_];
        for (std::size_t j = i + 1; j < count_; ++j) dots[j] += a * column[j];
      }
      double* row = &values_[row_start_[i] + i + 1];
      for (std::size_t j = i + 1; j < count_; ++j) row[j - i - 1] = distance_of_dot(dots[j]);
    }
  }

  std::size_t count_;
  // Offset of row i, such that pair (i, j) sits at row_start_[i] + j (modulo the word size: row 0's is -1).
  std::vector<std::size_t> row_start_;
  std::vector<double> values_;
};

}  // namespace

// The nearest-neighbour chain: follow nearest neighbours from any group until two groups are each other's
// nearest, merge them, and go on from what is left of the chain. Average linkage is reducible, so the chain
// stays valid across merges and the whole run is quadratic. A merged group lives on in the lower of its two
// slots, so a slot always names its group's lowest window.
std::vector<Merge> average_linkage(std::span<const Embedding> embeddings) {
  const std::size_t count = embeddings.size();
  if (count < 2) return {};
  CondensedDistances distances(embeddings);
  std::vector<std::size_t> active(count);
  std::iota(active.begin(), active.end(), 0);
  std::vector<std::size_t> sizes(count, 1);
  std::vector<std::size_t> chain;
  std::vector<Merge> merges;
  merges.reserve(count - 1);

  while (merges.size() + 1 < count) {
    if (chain.empty()) chain.push_back(active.front());
    std::size_t x = 0, y = 0;
    double nearest = 0.0;
    while (true) {
      x = chain.back();
      // The previous link wins ties, which keeps the chain from cycling.
      const bool has_previous = chain.size() >= 2;
      y = has_previous ? chain[chain.size() - 2] : x;
      nearest = has_previous ? distances.at(x, y) : std::numeric_limits<double>::infinity();
      for (std::size_t k : active) {
        if (k == x) continue;
        const double apart = distances.at(x, k);
        if (apart < nearest) {
          nearest = apart;
          y = k;
        }
      }
      if (has_previous && y == chain[chain.size() - 2]) break;
      chain.push_back(y);
    }
    chain.resize(chain.size() - 2);

    const std::size_t kept = std::min(x, y), gone = std::max(x, y);
    merges.push_back({kept, gone, nearest});
    std::erase(active, gone);
    const auto kept_size = static_cast<double>(sizes[kept]), gone_size = static_cast<double>(sizes[gone]);
    for (std::size_t k : active) {
      if (k == kept) continue;
      distances.at(kept, k) =
          (kept_size * distances.at(kept, k) + gone_size * distances.at(gone, k)) / (kept_size + gone_size);
    }
    sizes[kept] += sizes[gone];
  }
  std::ranges::stable_sort(merges, {}, &Merge::distance);
  return merges;
}

std::vector<int32_t> cluster(std::span<const Embedding> embeddings, float threshold) {
  const std::size_t count = embeddings.size();
  std::vector<std::size_t> group(count);
  std::iota(group.begin(), group.end(), 0);
  const auto root = [&](std::size_t i) {
    while (group[i] != i) i = group[i] = group[group[i]];
    return i;
  };
  // Every merge's distance is at least that of the merges that formed its groups, so nothing after the first
  // merge above the threshold could pass.
  for (const Merge& merge : average_linkage(embeddings)) {
    if (merge.distance > static_cast<double>(threshold)) break;
    const std::size_t a = root(merge.first), b = root(merge.second);
    group[std::max(a, b)] = std::min(a, b);
  }
  std::vector<int32_t> labels(count);
  std::vector<int32_t> label_of_root(count, -1);
  int32_t next = 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto& label = label_of_root[root(i)];
    if (label < 0) label = next++;
    labels[i] = label;
  }
  return labels;
}

}  // namespace minutari::audio::diarize2
