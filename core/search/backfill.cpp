#include "core/search/backfill.hpp"

#include "core/capture/background_job.hpp"
#include "core/db/db.hpp"
#include "core/log.hpp"
#include "core/models/catalogue.hpp"
#include "core/search/embed.hpp"
#include "core/settings.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace minutari::search {
namespace {

constexpr std::string_view log_target = "minutari_core::search::backfill";

}  // namespace
}  // namespace minutari::search

namespace minutari::search::backfill {
namespace {

// Bounds the segment texts held at once; after each batch one count refreshes the progress.
constexpr int64_t batch_size = 64;

struct JobState {
  std::mutex mutex;
  uint8_t code = idle;
  std::optional<std::string> last_error;
};

// Process-wide, created on first use and never destroyed: the detached job writes them.
JobState& STATE() {
  static auto* state = new JobState;
  return *state;
}

std::atomic<float>& PROGRESS() {
  static auto* progress = new std::atomic<float>(0.0F);
  return *progress;
}

std::string_view vector_model() { return models::text_embedding_model.vector_model; }

Status refresh_progress(db::Db& db, int64_t divisor) {
  auto embedded = db.count_embedded_segments(vector_model());
  if (!embedded) return std::unexpected(std::move(embedded.error()));
  const float share = static_cast<float>(*embedded) / static_cast<float>(divisor);
  PROGRESS().store(std::clamp(share, 0.0F, 1.0F));
  return {};
}

Status index_library() {
  auto model = embed::ensure_model_on_disk();
  if (!model) return std::unexpected(std::move(model.error()));
  db::Db* db = db::try_db();
  if (db == nullptr) return fail("db unavailable");
  return index_unembedded(*db, [&model](std::string_view text) {
    return embed::embed_prefixed(*model, embed::passage_prefix, text);
  });
}

void finish(const Status& outcome) {
  auto& state = STATE();
  if (!outcome) {
    const std::string message = outcome.error().text();
    MINUTARI_LOG_ERROR("semantic backfill failed: {}", message);
    const std::lock_guard guard(state.mutex);
    state.code = failed;
    state.last_error = message;
    return;
  }
  const std::lock_guard guard(state.mutex);
  state.code = done;
  state.last_error.reset();
  PROGRESS().store(1.0F);
}

void run_job() {
  models::name_this_thread("semantic-backfill");
  capture::enter_background();
  finish(index_library());
}

}  // namespace

// Walks the segments without a vector in ascending id order, past each one it tried: a segment whose text
// can never be embedded is counted and passed over instead of stopping every later job at the same place.
// A failing store or query still ends the job at once; the database will not do better for the next one.
Status index_unembedded(db::Db& db, const Embedder& embed) {
  auto total = db.count_segments();
  if (!total) return std::unexpected(std::move(total.error()));
  // Fixed for the job: segments written meanwhile are indexed too, so the progress may reach 1.0 early.
  const int64_t divisor = std::max<int64_t>(*total, 1);
  if (auto refreshed = refresh_progress(db, divisor); !refreshed) return refreshed;

  int64_t last_tried = 0;
  int64_t unembeddable = 0;
  std::optional<Error> first_error;
  while (true) {
    auto batch = db.segment_ids_without_embedding(vector_model(), batch_size, last_tried);
    if (!batch) return std::unexpected(std::move(batch.error()));
    if (batch->empty()) break;
    for (const auto& segment : *batch) {
      last_tried = segment.segment_id;
      auto vector = embed(segment.text);
      if (!vector) {
        ++unembeddable;
        if (!first_error) first_error = std::move(vector.error());
        continue;
      }
      if (auto stored = db.insert_segment_embedding(segment.segment_id, vector_model(), *vector); !stored) {
        return stored;
      }
    }
    if (auto refreshed = refresh_progress(db, divisor); !refreshed) return refreshed;
  }
  if (unembeddable > 0) {
    return fail(std::to_string(unembeddable) + " segments could not be embedded: " + first_error->text());
  }
  return {};
}

Status start_indexing() {
  auto& state = STATE();
  {
    const std::lock_guard guard(state.mutex);
    if (state.code == running) return {};
    state.code = running;
    state.last_error.reset();
  }
  try {
    std::thread(run_job).detach();
  } catch (const std::system_error& spawn_failure) {
    const std::string message = "spawn backfill thread: " + spawn_failure.code().message();
    const std::lock_guard guard(state.mutex);
    state.code = failed;
    state.last_error = message;
    return fail(message);
  }
  return {};
}

uint8_t status() {
  auto& state = STATE();
  const std::lock_guard guard(state.mutex);
  return state.code;
}

float progress() { return PROGRESS().load(); }

std::string last_error() {
  auto& state = STATE();
  const std::lock_guard guard(state.mutex);
  return state.last_error.value_or("");
}

}  // namespace minutari::search::backfill

namespace minutari::search {

void maybe_resume_backfill() {
  if (!settings::current().semantic_search_enabled) return;
  if (embed::model_status() != models::variant_ready) return;
  db::Db* db = db::try_db();
  if (db == nullptr) return;
  auto total = db->count_segments();
  auto embedded = db->count_embedded_segments(models::text_embedding_model.vector_model);
  if (!total || !embedded || *embedded >= *total) return;
  if (auto started = backfill::start_indexing(); !started) {
    MINUTARI_LOG_WARN("resume semantic backfill: {}", started.error().text());
  }
}

}  // namespace minutari::search
