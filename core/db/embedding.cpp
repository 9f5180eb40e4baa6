#include "core/db/embedding.hpp"

#include "core/little_endian.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

namespace minutari::db {

sqlite::Blob embedding_blob(std::span<const float> vector) {
  sqlite::Blob blob(vector.size() * sizeof(float));
  for (std::size_t i = 0; i < vector.size(); ++i) {
    store_le(blob.data() + i * sizeof(float), std::bit_cast<uint32_t>(vector[i]));
  }
  return blob;
}

namespace {

float component(const std::byte* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    // One unaligned load: loading the library's vectors decodes every one of them.
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  } else {
    return std::bit_cast<float>(load_le<uint32_t>(bytes));
  }
}

}  // namespace

void append_embedding(std::span<const std::byte> stored, std::vector<float>& values) {
  for (std::size_t at = 0; at + sizeof(float) <= stored.size(); at += sizeof(float)) {
    values.push_back(component(stored.data() + at));
  }
}

float embedding_score(std::span<const float> query, const float* stored) {
  float score = -0.0F;
  for (std::size_t i = 0; i < query.size(); ++i) score += query[i] * stored[i];
  return score;
}

}  // namespace minutari::db
