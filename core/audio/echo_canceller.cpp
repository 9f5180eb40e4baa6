#include "core/audio/echo_canceller.hpp"

#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include <fmt/format.h>

#include <array>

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

EchoCanceller::EchoCanceller(std::vector<Instance> instances, int delay_hint_ms)
    : current_(std::move(instances.back())), successors_(std::move(instances)), delay_hint_ms_(delay_hint_ms) {
  successors_.pop_back();
}
EchoCanceller::EchoCanceller(EchoCanceller&&) noexcept = default;
EchoCanceller& EchoCanceller::operator=(EchoCanceller&&) noexcept = default;
EchoCanceller::~EchoCanceller() = default;

Result<EchoCanceller::Instance> EchoCanceller::make_instance() {
  webrtc::Config config;
  // Meetings are processed offline with an aligned reference, but rooms and devices still vary: the long
  // filter covers reverberant rooms and the delay-agnostic mode absorbs what the alignment left.
  config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
  config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
  Instance instance(webrtc::AudioProcessing::Create(config));
  if (!instance) return fail(describe(webrtc::AudioProcessing::kCreationFailedError));

  auto* echo = instance->echo_cancellation();
  for (int code : {instance->high_pass_filter()->Enable(true), instance->noise_suppression()->Enable(false),
                   instance->gain_control()->Enable(false), echo->enable_drift_compensation(false),
                   echo->enable_metrics(false), echo->enable_delay_logging(false),
                   echo->set_suppression_level(webrtc::EchoCancellation::kHighSuppression), echo->Enable(true)}) {
    if (auto status = check(code); !status) return std::unexpected(status.error());
  }
  return instance;
}

Result<EchoCanceller> EchoCanceller::build(int delay_hint_ms, std::size_t frames) {
  // A successor is made after every instance_frames - warm_up_frames frames.
  const std::size_t count = 1 + frames / (instance_frames - warm_up_frames);
  std::vector<Instance> instances;
  instances.reserve(count);
  for (std::size_t made = 0; made < count; ++made) {
    auto instance = make_instance();
    if (!instance) return std::unexpected(instance.error());
    instances.push_back(std::move(*instance));
  }
  return EchoCanceller(std::move(instances), delay_hint_ms);
}

Status EchoCanceller::render(std::span<const float, frame_samples> frame) {
  std::array<float, frame_samples> scratch;
  const float* source = frame.data();
  float* destination = scratch.data();
  for (auto* instance : {current_.get(), successor_.get()}) {
    if (instance == nullptr) continue;
    if (auto status = check(instance->ProcessReverseStream(&source, mono_stream(), mono_stream(), &destination));
        !status) {
      return status;
    }
  }
  return {};
}

Status EchoCanceller::process(webrtc::AudioProcessing& instance, std::span<const float, frame_samples> frame,
                              std::span<float, frame_samples> out) {
  // This canceller wants the delay before every frame; with its delay-agnostic mode it is only a start.
  if (auto status = check(instance.set_stream_delay_ms(delay_hint_ms_)); !status) return status;
  const float* source = frame.data();
  float* destination = out.data();
  return check(instance.ProcessStream(&source, mono_stream(), mono_stream(), &destination));
}

Result<bool> EchoCanceller::capture(std::span<const float, frame_samples> frame, std::span<float, frame_samples> out) {
  if (auto status = process(*current_, frame, out); !status) return std::unexpected(status.error());
  if (successor_) {
    std::array<float, frame_samples> discarded;
    if (auto status = process(*successor_, frame, discarded); !status) return std::unexpected(status.error());
  }
  if (auto status = hand_over(); !status) return std::unexpected(status.error());
  return true;
}

Status EchoCanceller::hand_over() {
  ++current_frames_;
  if (current_frames_ == instance_frames - warm_up_frames) {
    // build() made as many as the run takes.
    if (successors_.empty()) return fail("no canceller instance left for a hand-over");
    successor_ = std::move(successors_.back());
    successors_.pop_back();
  } else if (current_frames_ == instance_frames) {
    current_ = std::move(successor_);
    current_frames_ = warm_up_frames;
  }
  return {};
}

}  // namespace minutari::audio::aec
