#include "core/audio/embedding_extractor.hpp"

#include "core/models/check.hpp"
#include "core/processors.hpp"
#include "core/text.hpp"

#include <cstdlib>
#include <system_error>

namespace minutari::audio::diarize2 {

namespace sherpa = engines::sherpa;

std::string execution_provider() {
  const char* value = std::getenv("SHERPA_PROVIDER");
  if (value == nullptr || *value == '\0') return "cpu";
  const std::string provider = value;
  return text::valid_utf8(provider) == provider ? provider : "cpu";
}

Result<Embedding> Extractor::compute(std::span<const float> samples) const {
  const auto* stream = api_->speaker_embedding_extractor_create_stream(handle_.get());
  if (stream == nullptr) return fail("Failed to create SherpaOnnxOnlineStream");
  const auto destroy_stream = [&] { api_->destroy_online_stream(stream); };

  api_->online_stream_accept_waveform(stream, sample_rate, samples.data(), static_cast<int32_t>(samples.size()));
  api_->online_stream_input_finished(stream);
  if (api_->speaker_embedding_extractor_is_ready(handle_.get(), stream) == 0) {
    destroy_stream();
    return fail("Embedding extractor is not ready");
  }
  const float* values = api_->speaker_embedding_extractor_compute_embedding(handle_.get(), stream);
  if (values == nullptr) {
    destroy_stream();
    return fail("Failed to compute speaker embedding");
  }
  Embedding embedding(values, values + dim_);
  destroy_stream();
  api_->speaker_embedding_extractor_destroy_embedding(values);
  return embedding;
}

Result<Extractor> new_extractor(const std::filesystem::path& model) {
  std::error_code error;
  if (!std::filesystem::exists(model, error)) return fail("model not found at " + model.string());

  MINUTARI_TRY_CTX(api, sherpa::api(), "open speaker embedding extractor");
  const std::filesystem::path files[] = {model};
  if (auto checked = models::verify_model_files(models::Engine::speaker_embedding,
                                                                  files);
      !checked) {
    return std::unexpected(std::move(checked.error()));
  }

  const std::string provider = execution_provider();
  const sherpa::SherpaOnnxSpeakerEmbeddingExtractorConfig config{
      model.c_str(), static_cast<int32_t>(thread_budget()), 0, provider.c_str()};
  Extractor::Handle handle(api->create_speaker_embedding_extractor(&config), Extractor::Deleter{api});
  if (!handle) return fail("speaker embedding extractor could not be created from " + model.string());
  const int32_t dim = api->speaker_embedding_extractor_dim(handle.get());
  return Extractor(*api, std::move(handle), dim < 0 ? 0 : dim);
}

}  // namespace minutari::audio::diarize2
