#include "app/platform/video/ImportAudioExtraction.h"

#include "app/platform/video/MediaInput.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <span>

namespace minutari::app {

namespace {

constexpr int importSampleRate = 48000;

// The resampler and its output frame, for one pass.
class MonoResampler {
 public:
  MonoResampler() : resampler_(swr_alloc()), output_(av_frame_alloc()) {}
  ~MonoResampler() {
    av_frame_free(&output_);
    swr_free(&resampler_);
  }
  MonoResampler(const MonoResampler&) = delete;
  MonoResampler& operator=(const MonoResampler&) = delete;

  bool valid() const { return resampler_ != nullptr && output_ != nullptr; }

  // Converts `input` (or, when null, what the resampler still holds) and returns the mono samples.
  std::expected<std::span<const int16_t>, int> convert(AVFrame* input) {
    av_frame_unref(output_);
    output_->format = AV_SAMPLE_FMT_S16;
    output_->sample_rate = importSampleRate;
    av_channel_layout_default(&output_->ch_layout, 1);
    // Files that name no channel layout get the usual one for their channel count.
    if (input != nullptr && input->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      const int channels = input->ch_layout.nb_channels;
      av_channel_layout_uninit(&input->ch_layout);
      av_channel_layout_default(&input->ch_layout, channels);
    }
    if (input == nullptr) {
      if (!started_) return std::span<const int16_t>();
      // Without an input the output holds as many samples as the resampler keeps back.
      output_->nb_samples = static_cast<int>(swr_get_delay(resampler_, importSampleRate)) + 32;
      if (av_frame_get_buffer(output_, 0) < 0) return std::unexpected(AVERROR(ENOMEM));
    }
    const int code = swr_convert_frame(resampler_, output_, input);
    if (code < 0) return std::unexpected(code);
    started_ = true;
    return std::span<const int16_t>(reinterpret_cast<const int16_t*>(output_->data[0]),
                                    static_cast<std::size_t>(output_->nb_samples));
  }

 private:
  SwrContext* resampler_;
  AVFrame* output_;
  bool started_ = false;
};

}  // namespace

std::expected<void, QString> extractMonoWav(const QString& sourcePath, int stream, const QString& wavPath,
                                            uint64_t maxDataBytes) {
  auto input = MediaInput::open(sourcePath);
  if (!input) return std::unexpected(input.error());
  if (!(*input)->openDecoder(stream)) return std::unexpected(QStringLiteral("Could not read the audio track."));
  MonoResampler resampler;
  if (!resampler.valid()) return std::unexpected(QStringLiteral("Could not decode the audio."));
  auto writer = WavWriter::create(wavPath, importSampleRate, 1);
  if (!writer) return std::unexpected(QStringLiteral("Could not create a temporary WAV file."));

  const QString decodingFailed = QStringLiteral("Audio decoding failed.");
  auto write = [&](std::expected<std::span<const int16_t>, int> samples) -> std::expected<void, QString> {
    if (!samples) return std::unexpected(decodingFailed);
    if ((*writer)->framesWritten() * 2 + samples->size_bytes() > maxDataBytes) {
      return std::unexpected(QStringLiteral("The file is too long to import: its sound must be shorter than 12 hours."));
    }
    if (!(*writer)->writeInt16(*samples)) return std::unexpected(QStringLiteral("Could not write the temporary WAV file."));
    return {};
  };
  auto decoded = (*input)->decode([&](AVFrame& frame) { return write(resampler.convert(&frame)); }, decodingFailed);
  if (decoded) decoded = write(resampler.convert(nullptr));
  auto finished = (*writer)->finish();
  if (!decoded) return decoded;
  if (!finished) return std::unexpected(QStringLiteral("Could not write the temporary WAV file."));
  return {};
}

}  // namespace minutari::app
