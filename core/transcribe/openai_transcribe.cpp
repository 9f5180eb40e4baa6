#include "core/transcribe/openai_transcribe.hpp"

#include "core/audio/opus_writer.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"
#include "core/transcribe/callbacks.hpp"
#include "core/openai_service.hpp"
#include "core/uuid.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

namespace minutari::transcribe::openai {
namespace {

// The OpenAI service this module talks to.
namespace api = ::minutari::openai;

using json = nlohmann::json;

std::string chunk_file_name() { return "openai-asr-" + new_uuid_v4() + ".ogg"; }

// Removes the upload file when its request ends; a file that cannot be removed is left behind.
class ChunkFile {
 public:
  explicit ChunkFile(std::filesystem::path file) : file_(std::move(file)) {}
  ~ChunkFile() {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
  }
  ChunkFile(const ChunkFile&) = delete;
  ChunkFile& operator=(const ChunkFile&) = delete;

  const std::filesystem::path& path() const { return file_; }

 private:
  std::filesystem::path file_;
};

// Truncated toward zero; values beyond the 64-bit range stop at its ends.
int64_t saturated_ms(double seconds) {
  const double ms = std::trunc(seconds * 1000.0);
  if (ms >= 0x1p63) return std::numeric_limits<int64_t>::max();
  if (ms < -0x1p63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(ms);
}

int64_t saturated_add(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

double seconds_or(const json& segment, const char* field, double fallback) {
  const auto value = segment.find(field);
  return value != segment.end() && value->is_number() ? value->get<double>() : fallback;
}

std::string trimmed_text(const json& holder) {
  const auto value = holder.find("text");
  return value != holder.end() && value->is_string() ? text::trim_white_space(value->get_ref<const std::string&>())
                                                     : std::string();
}

// Malformed elements are skipped rather than failing the chunk; the chunk's whole text stands in only when the
// reply has no list of segments at all.
std::vector<whisper::Segment> read_segments(const json& reply) {
  std::vector<whisper::Segment> segments;
  const auto list = reply.find("segments");
  if (list != reply.end() && list->is_array()) {
    for (const json& element : *list) {
      if (!element.is_object()) continue;
      std::string text = trimmed_text(element);
      if (text.empty()) continue;
      const double start = seconds_or(element, "start", 0.0);
      const double end = seconds_or(element, "end", start);
      segments.push_back({.text = std::move(text), .start_ms = saturated_ms(start), .end_ms = saturated_ms(end)});
    }
    return segments;
  }
  if (std::string text = trimmed_text(reply); !text.empty()) segments.push_back({.text = std::move(text)});
  return segments;
}

Status check_readable(const std::filesystem::path& file) {
  if (std::ifstream(file, std::ios::binary).is_open()) return {};
  return fail("cannot open " + file.string());
}

Result<std::vector<whisper::Segment>> send_chunk(http::Client& client, std::string_view api_key,
                                                 std::string_view model, const std::filesystem::path& file) {
  if (auto readable = check_readable(file); !readable) {
    return std::unexpected(std::move(readable.error()).context("attach audio file"));
  }
  const std::vector<http::FormPart> form = {
      {.name = "model", .text = std::string(model)},
      {.name = "response_format", .text = "verbose_json"},
      {.name = "timestamp_granularities[]", .text = "segment"},
      {.name = "file", .file = file, .content_type = "audio/ogg"},
  };
  auto reply = api::json_reply(
      client.post_form(api::endpoint("/v1/audio/transcriptions"), api::bearer(api_key), form), "transcriptions");
  if (!reply) return std::unexpected(std::move(reply.error()));
  return read_segments(*reply);
}

}  // namespace

std::vector<std::span<const float>> split_into_chunks(std::span<const float> samples) {
  std::vector<std::span<const float>> chunks;
  for (std::size_t begin = 0; begin < samples.size(); begin += chunk_samples) {
    chunks.push_back(samples.subspan(begin, std::min(chunk_samples, samples.size() - begin)));
  }
  return chunks;
}

Result<std::vector<whisper::Segment>> transcribe_chunk(http::Client& client, std::string_view api_key,
                                                       std::string_view model, std::span<const float> samples) {
  auto folder = paths::audio_cache_dir();
  if (!folder) return std::unexpected(std::move(folder.error()));
  const auto file = *folder / chunk_file_name();
  if (auto encoded = audio::mono16k_f32_to_opus(samples, file); !encoded) {
    return std::unexpected(std::move(encoded.error()).context("encode chunk to opus"));
  }
  const ChunkFile upload(file);
  return send_chunk(client, api_key, model, upload.path());
}

Result<std::vector<whisper::Segment>> transcribe_in_chunks(std::string_view api_key, std::span<const float> samples,
                                                           const ChunkRequest& request, const ChunksDone& done) {
  if (samples.empty()) return std::vector<whisper::Segment>{};
  if (api_key.empty()) return fail("OpenAI API key not set");
  auto client = api::make_client();
  if (!client) return std::unexpected(std::move(client.error()));

  const auto chunks = split_into_chunks(samples);
  const std::size_t count = chunks.size();
  std::vector<whisper::Segment> segments;
  for (std::size_t k = 0; k < count; ++k) {
    auto chunk = request(*client, chunks[k]);
    if (!chunk) {
      return std::unexpected(std::move(chunk.error())
                                 .context("openai transcribe chunk " + std::to_string(k + 1) + "/" +
                                          std::to_string(count)));
    }
    const int64_t offset = static_cast<int64_t>(k) * chunk_ms;
    for (auto& segment : *chunk) {
      segment.start_ms = saturated_add(segment.start_ms, offset);
      segment.end_ms = saturated_add(segment.end_ms, offset);
      segments.push_back(std::move(segment));
    }
    done(std::min(static_cast<double>(k + 1) / static_cast<double>(count), 1.0));
  }
  return segments;
}

Result<std::vector<whisper::Segment>> transcribe_openai(std::string_view api_key, std::string_view model,
                                                        std::span<const float> samples) {
  return transcribe_in_chunks(
      api_key, samples,
      [&](http::Client& client, std::span<const float> chunk) {
        return transcribe_chunk(client, api_key, model, chunk);
      },
      whisper::set_other_side_progress);
}

}  // namespace minutari::transcribe::openai
