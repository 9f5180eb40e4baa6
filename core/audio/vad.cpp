#include "core/audio/vad.hpp"

#include <algorithm>
#include <array>

#include "core/audio/level.hpp"
#include "core/audio/sample.hpp"

// The detector ships inside webrtc-audio-processing without a header of its own; these are its C entry points
// as the library exports them.
extern "C" {
struct WebRtcVadInst;
WebRtcVadInst* WebRtcVad_Create();
void WebRtcVad_Free(WebRtcVadInst* handle);
int WebRtcVad_Init(WebRtcVadInst* handle);
int WebRtcVad_set_mode(WebRtcVadInst* handle, int mode);
int WebRtcVad_Process(WebRtcVadInst* handle, int fs, const int16_t* audio_frame, size_t frame_length);
}

namespace minutari::audio::vad {
namespace {

constexpr int aggressive_mode = 2;

std::unexpected<Error> vad_error() { return fail("vad error: ()"); }

}  // namespace

struct Vad::Instance {
  WebRtcVadInst* handle;
};

void Vad::Deleter::operator()(Instance* instance) const {
  WebRtcVad_Free(instance->handle);
  delete instance;
}

Result<Vad> Vad::create() {
  WebRtcVadInst* handle = WebRtcVad_Create();
  if (handle == nullptr) return vad_error();
  Vad vad(std::unique_ptr<Instance, Deleter>(new Instance{handle}));
  if (WebRtcVad_Init(handle) != 0 || WebRtcVad_set_mode(handle, aggressive_mode) != 0) return vad_error();
  return vad;
}

Result<bool> Vad::is_speech(std::span<const int16_t, frame_samples> frame) {
  const int decision = WebRtcVad_Process(instance_->handle, processing_rate_hz, frame.data(), frame.size());
  if (decision == 1) return true;
  if (decision == 0) return false;
  return vad_error();
}

Result<FrameDecisions> classify(std::span<const float> samples) {
  FrameDecisions decisions;
  if (samples.empty()) return decisions;
  auto vad = Vad::create();
  if (!vad) return std::unexpected(vad.error());
  const std::size_t frames = (samples.size() + frame_samples - 1) / frame_samples;
  decisions.reserve(frames);
  std::array<int16_t, frame_samples> frame;
  for (std::size_t k = 0; k < frames; ++k) {
    const auto chunk = samples.subspan(k * frame_samples, std::min(frame_samples, samples.size() - k * frame_samples));
    std::transform(chunk.begin(), chunk.end(), frame.begin(), i16_from_f32);
    std::fill(frame.begin() + static_cast<std::ptrdiff_t>(chunk.size()), frame.end(), int16_t{0});
    auto speech = vad->is_speech(frame);
    if (!speech) return std::unexpected(speech.error());
    decisions.push_back(*speech);
  }
  return decisions;
}

}  // namespace minutari::audio::vad
