#pragma once

#include "core/error.hpp"
#include "core/models/download_slot.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Texts turned into vectors by meaning, through the multilingual text-embedding model that the local-model
// library runs, and the state of that model's file as the settings screen polls it.
namespace minutari::search::embed {

inline constexpr std::size_t dimensions = 384;
// Queries and stored texts are embedded with different prefixes, as the model was trained.
inline constexpr std::string_view query_prefix = "query: ";
inline constexpr std::string_view passage_prefix = "passage: ";

// Process-wide, created on first use and never destroyed: the backfill thread writes it.
models::DownloadSlot& MODEL_STATE();

// The prefixed text's vector of `dimensions` values, of unit length unless its raw length was at most 1e-9.
// NUL bytes of the text count as spaces.
Result<std::vector<float>> embed_prefixed(const std::filesystem::path& model, std::string_view prefix,
                                          std::string_view text);

// models::VariantCode: re-derived from the file unless a download runs or the last one failed.
uint8_t model_status();
float model_progress();
// "" when there is none.
std::string model_last_error();
// Whatever the status, also below the floor; 0 when the file can't be examined.
uint64_t model_size_bytes();
// None when the models folder can't be resolved.
std::optional<std::filesystem::path> model_file_path();

// The model file, downloaded first on the calling thread when it is missing or below its floor.
Result<std::filesystem::path> ensure_model_on_disk();

}  // namespace minutari::search::embed
