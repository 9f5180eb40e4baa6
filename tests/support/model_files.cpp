#include "tests/support/model_files.hpp"

#include "core/models/hash_record.hpp"
#include "core/models/local_models.hpp"
#include "core/models/whisper_variants.hpp"
#include "core/paths.hpp"
#include "core/search/embed.hpp"
#include "tests/support/temp_dir.hpp"

#include <stdexcept>

namespace minutari::test {
namespace {

std::filesystem::path model_path(const models::ModelFile& file) {
  auto place = models::path_for(file);
  if (!place) throw std::runtime_error(place.error().text());
  return *place;
}

// Ends a failed state as the next download would when it finds the files in place.
void end_failure(models::DownloadSlot& slot) {
  if (slot.last_error().empty()) return;
  (void)slot.run_here({.kind = "test", .model_id = "reset"}, [](const models::Progress&) -> Status { return {}; });
}

}  // namespace

ModelHome::~ModelHome() {
  for (auto& slot : models::VARIANT_STATES()) end_failure(slot);
  for (auto& slot : models::local_llm::VARIANT_STATES()) end_failure(slot);
  end_failure(search::embed::MODEL_STATE());
}

void place_model_file(const models::ModelFile& file, int64_t size_offset) {
  const auto place = model_path(file);
  write_file(place);
  std::filesystem::resize_file(place, static_cast<uint64_t>(static_cast<int64_t>(file.floor) + size_offset));
  // As a download leaves it: with its digest recorded, so it is not hashed again until it changes.
  models::remember_sha256(place, std::string(64, '0'));
}

void place_whisper_variant(uint8_t variant) {
  for (const auto& file : models::files_of(models::whisper_models[variant])) {
    place_model_file(file);
  }
}

void remove_model_file(const models::ModelFile& file) { std::filesystem::remove(model_path(file)); }

uint64_t served_size(const models::ModelFile& file) { return file.floor + 4321; }

void serve_model_file(ModelHost& host, const models::ModelFile& file) {
  ServedFile how{.size = served_size(file)};
  // A file the catalogue knows a digest for would be refused with a generated body, unless the host vouches.
  if (!file.sha256.empty()) how.linked_etag = served_sha256(how);
  host.serve(models::remote_path(file), how);
}

}  // namespace minutari::test
