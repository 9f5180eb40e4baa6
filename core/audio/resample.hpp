#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace minutari::audio {

// 48 kHz to 16 kHz, exactly 1/3, with a band-limited windowed-sinc filter: 256 taps, cutoff 0.95 of the
// output's Nyquist frequency (7.6 kHz), a squared four-term Blackman-Harris window. Output sample k is
// centred on input sample 3k + 3; input before the start counts as silence, and the end is not flushed:
// n input samples give ceil((n - 132) / 3) outputs when n > 132 and none otherwise, so the last few
// milliseconds never come out. Recognition, echo cancellation and voice activity all rely on that alignment.
//
// Because every output centre falls on an input sample, the sinc is only ever needed at whole-sample
// offsets: the kernel is that one phase, and each output is a dot product.
class Downsampler48kTo16k {
 public:
  // Begins with output sample `first_output`: its input then starts at input_from() (what lies before the
  // track's start is silence), and the outputs are exactly those a whole pass gives from there on.
  explicit Downsampler48kTo16k(long long first_output = 0);
  // The index of the input sample the next push must begin with.
  long long input_from() const;
  // Appends to `output` every sample that the input so far makes available.
  void push(std::span<const float> input, std::vector<float>& output);
  // Writes into `output`, as far as it has room, the samples that the input so far makes available, and
  // returns how many; the input stays pending beyond that.
  std::size_t push(std::span<const float> input, std::span<float> output);

 private:
  // How many outputs, from the next one on, the input up to absolute index `end` makes available.
  std::size_t outputs_before(long long end) const;

  // Input not consumed yet, starting at absolute input index `first_`.
  std::vector<float> pending_;
  long long first_;
  long long next_output_;
};

// The whole of `input` in one pass.
std::vector<float> resample_48k_to_16k(std::span<const float> input);

}  // namespace minutari::audio
