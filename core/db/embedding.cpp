#include "core/db/embedding.hpp"

#include "core/audio/little_endian.hpp"

#include <bit>
#include <cstdint>

namespace minutari::db {

sqlite::Blob embedding_blob(std::span<const float> vector) {
  sqlite::Blob blob(vector.size() * sizeof(float));
  for (std::size_t i = 0; i < vector.size(); ++i) {
    audio::store_le(blob.data() + i * sizeof(float), std::bit_cast<uint32_t>(vector[i]));
  }
  return blob;
}

float embedding_score(std::span<const float> query, std::span<const std::byte> stored) {
  float score = -0.0F;
  for (std::size_t i = 0; i < query.size(); ++i) {
    score += query[i] * std::bit_cast<float>(audio::load_le<uint32_t>(stored.data() + i * sizeof(float)));
  }
  return score;
}

}  // namespace minutari::db
