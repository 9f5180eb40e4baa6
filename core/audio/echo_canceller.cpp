#include "core/audio/echo_canceller.hpp"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <fmt/format.h>

#include "core/audio/level.hpp"

namespace minutari::audio::aec {
namespace {

std::string describe(int code) {
  switch (code) {
    case webrtc::AudioProcessing::kCreationFailedError: return "creation failed";
    case webrtc::AudioProcessing::kUnsupportedComponentError: return "unsupported component";
    case webrtc::AudioProcessing::kUnsupportedFunctionError: return "unsupported function";
    case webrtc::AudioProcessing::kNullPointerError: return "null pointer";
    case webrtc::AudioProcessing::kBadParameterError: return "bad parameter";
    case webrtc::AudioProcessing::kBadSampleRateError: return "bad sample rate";
    case webrtc::AudioProcessing::kBadDataLengthError: return "bad data length";
    case webrtc::AudioProcessing::kBadNumberChannelsError: return "bad number of channels";
    case webrtc::AudioProcessing::kStreamParameterNotSetError: return "stream parameter not set";
    case webrtc::AudioProcessing::kNotEnabledError: return "not enabled";
    default: return fmt::format("audio processing error {}", code);
  }
}

Status check(int code) {
  if (code == webrtc::AudioProcessing::kNoError) return {};
  return fail(describe(code));
}

const webrtc::StreamConfig& mono_stream() {
  static const webrtc::StreamConfig config(processing_rate_hz, 1, false);
  return config;
}

}  // namespace

void EchoCanceller::Deleter::operator()(webrtc::AudioProcessing* processing) const { delete processing; }

EchoCanceller::EchoCanceller(std::unique_ptr<webrtc::AudioProcessing, Deleter> processing, int delay_hint_ms)
    : processing_(std::move(processing)), delay_hint_ms_(delay_hint_ms) {}
EchoCanceller::EchoCanceller(EchoCanceller&&) noexcept = default;
EchoCanceller& EchoCanceller::operator=(EchoCanceller&&) noexcept = default;
EchoCanceller::~EchoCanceller() = default;

Result<EchoCanceller> EchoCanceller::build(int delay_hint_ms) {
  webrtc::Config config;
  // Meetings are processed offline with an aligned reference, but rooms and devices still vary: the long
  // filter covers reverberant rooms and the delay-agnostic mode absorbs what the alignment left.
  config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
  config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
  std::unique_ptr<webrtc::AudioProcessing, Deleter> processing(webrtc::AudioProcessing::Create(config));
  if (!processing) return fail(describe(webrtc::AudioProcessing::kCreationFailedError));

  auto* echo = processing->echo_cancellation();
  for (int code : {processing->high_pass_filter()->Enable(true), processing->noise_suppression()->Enable(false),
                   processing->gain_control()->Enable(false), echo->enable_drift_compensation(false),
                   echo->enable_metrics(false), echo->enable_delay_logging(false), echo->set_suppression_level(webrtc::EchoCancellation::kHighSuppression), echo->Enable(true)}) {
    if (auto status = check(code); !status) return std::unexpected(status.error());
  }
  return EchoCanceller(std::move(processing), delay_hint_ms);
}

Status EchoCanceller::render(std::span<const float, frame_samples> frame) {
  float scratch[frame_samples];
  const float* source = frame.data();
  float* destination = scratch;
  return check(processing_->ProcessReverseStream(&source, mono_stream(), mono_stream(), &destination));
}

Result<bool> EchoCanceller::capture(std::span<const float, frame_samples> frame, std::span<float, frame_samples> out) {
  if (auto status = check(processing_->set_stream_delay_ms(delay_hint_ms_)); !status) {
    return std::unexpected(status.error());
  }
  const float* source = frame.data();
  float* destination = out.data();
  if (auto status = check(processing_->ProcessStream(&source, mono_stream(), mono_stream(), &destination)); !status) {
    return std::unexpected(status.error());
  }
  return true;
}

}  // namespace minutari::audio::aec
