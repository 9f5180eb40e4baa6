#include "core/recording/microphone.hpp"

#include "core/capture/mic.hpp"

namespace minutari::recording {

namespace {

class RecorderMicrophone final : public Microphone {
 public:
  explicit RecorderMicrophone(capture::MicRecorder& recorder) : recorder_(recorder) {}

  Result<void> start(const std::filesystem::path& wav, std::optional<capture::TrackClock::Instant> origin) override {
    return recorder_.start(wav, origin);
  }
  Result<void> stop() override {
    auto stopped = recorder_.stop();
    if (!stopped) return std::unexpected(std::move(stopped.error()));
    return {};
  }
  // A failed switch of input device drops the stream but keeps the WAV open; stopping completes it.
  bool capturing() const override { return recorder_.capturing() || recorder_.current_path().has_value(); }
  float level() const override { return recorder_.level(); }
  std::optional<MicrophoneLoss> loss() const override {
    auto loss = recorder_.loss();
    if (!loss) return std::nullopt;
    return MicrophoneLoss{.replacement = std::move(loss->replacement)};
  }
  std::vector<MissedStretch> missed() const override {
    std::vector<MissedStretch> missed;
    for (const auto& filled : recorder_.filled()) missed.push_back({.from = filled.from, .length = filled.length});
    return missed;
  }

 private:
  capture::MicRecorder& recorder_;
};

}  // namespace

Microphone& process_microphone() {
  static auto* microphone = new RecorderMicrophone(capture::recorder());
  return *microphone;
}

}  // namespace minutari::recording
