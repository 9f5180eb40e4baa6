#pragma once

#include "core/audio/diarize.hpp"
#include "core/error.hpp"
#include "core/http.hpp"
#include "core/transcribe/whisper.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// What a transcription job recognises, separates and indexes with, beyond the database and the files.
namespace minutari::transcribe {

// Who speaks when on the other side's track, from the audio alone.
class SpeakerSeparation {
 public:
  virtual ~SpeakerSeparation() = default;
  virtual Result<std::vector<audio::diarize::SpeakerSegment>> separate(std::vector<float> track) const = 0;
};

// The cloud service's recognition of one request's worth of audio and its speaker assignment from texts.
class CloudService {
 public:
  virtual ~CloudService() = default;
  virtual Result<std::vector<whisper::Segment>> transcribe_chunk(http::Client& client, std::string_view api_key,
                                                                 std::string_view model,
                                                                 std::span<const float> samples) const = 0;
  virtual Result<std::vector<std::optional<uint32_t>>> diarize_llm(
      std::string_view api_key, std::string_view model, std::span<const whisper::Segment> utterances) const = 0;
};

// Makes a meeting's new transcript findable by meaning.
class SemanticIndex {
 public:
  virtual ~SemanticIndex() = default;
  virtual Status index_meeting_embeddings(std::string_view meeting_id) const = 0;
};

struct Engines {
  const whisper::Recogniser& recogniser;
  const SpeakerSeparation& speakers;
  const CloudService& cloud;
  const SemanticIndex& semantic_index;
};

// The engine on this machine, the local speaker separation, the OpenAI service and the semantic index.
const Engines& production_engines();

}  // namespace minutari::transcribe
