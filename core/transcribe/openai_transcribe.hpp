#pragma once

#include "core/error.hpp"
#include "core/http.hpp"
#include "core/transcribe/segment.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

// Cloud transcription: audio goes up as Ogg Opus chunks of at most 600 s, one request after another.
namespace minutari::transcribe::openai {

inline constexpr std::size_t chunk_samples = 9'600'000;  // 600 s at 16 kHz
inline constexpr int64_t chunk_ms = 600'000;

// Consecutive pieces of at most `chunk_samples`; only the last may be shorter.
std::vector<std::span<const float>> split_into_chunks(std::span<const float> samples);

// One request's worth of samples sent with the given client.
using ChunkRequest = std::function<Result<std::vector<whisper::Segment>>(http::Client&, std::span<const float>)>;
// Told the fraction of the chunks done after each chunk.
using ChunksDone = std::function<void(double fraction)>;

// Transcribes a whole 16 kHz mono track chunk by chunk with one client, with times from its first sample.
// The first failing chunk fails the whole track under "openai transcribe chunk <k>/<n>". No samples: no
// segments, without a request or a key; otherwise an empty key fails with "OpenAI API key not set".
Result<std::vector<whisper::Segment>> transcribe_in_chunks(std::string_view api_key, std::span<const float> samples,
                                                           const ChunkRequest& request, const ChunksDone& done);

// The other side's track through `transcribe_chunk`; after each chunk the progress word moves from 0.55
// towards 1.
Result<std::vector<whisper::Segment>> transcribe_openai(std::string_view api_key, std::string_view model,
                                                        std::span<const float> samples);

// One request for `samples`, whatever their number, with times from their first sample. The upload file in
// the audio cache folder is removed when the request ends, however it ends.
Result<std::vector<whisper::Segment>> transcribe_chunk(http::Client& client, std::string_view api_key,
                                                       std::string_view model, std::span<const float> samples);

}  // namespace minutari::transcribe::openai
