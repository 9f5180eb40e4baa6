#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Whisper's log-mel features of one window, computed as sherpa-onnx's recognizer computes them, so that our own
// decoding reads the same input: 25 ms periodic Hann frames every 10 ms centred on their sample (edges
// reflected), power spectra through Slaney-normalised mel filters, log10 floored at 1e-10 and at 8 below the
// window's loudest value, scaled as (x + 4) / 4; then a tail of 1000 zero frames (10 s of silence already
// scaled) so that the decoder hears the speech end, within 3000 frames in all.
namespace minutari::engines::whisper {

struct Features {
  // [bins][frames], as the encoder reads it.
  std::vector<float> values;
  int64_t bins = 0;
  int64_t frames = 0;
  // Frames that hold the samples (at most 2950), before the silent tail.
  int64_t spoken_frames = 0;
};

// `samples` at 16 kHz in [-1, 1]; `bins` 80 or 128.
Features whisper_features(std::span<const float> samples, int bins);

}  // namespace minutari::engines::whisper
