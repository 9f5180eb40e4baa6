#pragma once

#include "core/db/sqlite.hpp"

#include <cstddef>
#include <span>

// The stored form of a sentence embedding: its components in order, each a little-endian IEEE-754 single.
namespace minutari::db {

sqlite::Blob embedding_blob(std::span<const float> vector);

// query · stored, where `stored` holds exactly query.size() encoded components. Summed in 32-bit floats one
// term at a time in index order from -0, so equal inputs give the same score on every machine.
float embedding_score(std::span<const float> query, std::span<const std::byte> stored);

}  // namespace minutari::db
