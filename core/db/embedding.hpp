#pragma once

#include "core/db/sqlite.hpp"

#include <cstddef>
#include <span>
#include <vector>

// The stored form of a sentence embedding: its components in order, each a little-endian IEEE-754 single.
namespace minutari::db {

sqlite::Blob embedding_blob(std::span<const float> vector);

// Appends the components that `stored` encodes (its size a multiple of 4) to `values`.
void append_embedding(std::span<const std::byte> stored, std::vector<float>& values);

// query · stored, both of query.size() components. Summed in 32-bit floats one term at a time in index order
// from -0, so equal inputs give the same score on every machine.
float embedding_score(std::span<const float> query, const float* stored);

}  // namespace minutari::db
