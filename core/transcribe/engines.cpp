#include "core/transcribe/engines.hpp"

#include "core/audio/diarize2.hpp"
#include "core/search/semantic.hpp"
#include "core/transcribe/diarize_llm.hpp"
#include "core/transcribe/openai_transcribe.hpp"

namespace minutari::transcribe {
namespace {

class LocalSpeakerSeparation final : public SpeakerSeparation {
 public:
  Result<std::vector<audio::diarize::SpeakerSegment>> separate(std::vector<float> track) const override {
    return audio::diarize2::diarize_local(std::move(track)).first;
  }
};

class OpenAiService final : public CloudService {
 public:
  Result<std::vector<whisper::Segment>> transcribe_chunk(http::Client& client, std::string_view api_key,
                                                         std::string_view model,
                                                         std::span<const float> samples) const override {
    return openai::transcribe_chunk(client, api_key, model, samples);
  }
  Result<std::vector<std::optional<uint32_t>>> diarize_llm(
      std::string_view api_key, std::string_view model,
      std::span<const whisper::Segment> utterances) const override {
    return openai::diarize_llm(api_key, model, utterances);
  }
};

class MeetingEmbeddings final : public SemanticIndex {
 public:
  Status index_meeting_embeddings(std::string_view meeting_id) const override {
    return search::index_meeting_embeddings(meeting_id);
  }
};

}  // namespace

const Engines& production_engines() {
  // Never destroyed: a failed job's detached diarisation thread may still be using its engine at exit.
  static const auto* engines = new Engines{whisper::engine(), *new LocalSpeakerSeparation(), *new OpenAiService(),
                                           *new MeetingEmbeddings()};
  return *engines;
}

}  // namespace minutari::transcribe
