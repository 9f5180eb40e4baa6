#pragma once

#include <cstdint>

namespace minutari::audio {

enum class SampleKind : uint8_t { integer, floating };

// What a RIFF/WAVE file's format chunk says about its samples.
struct WavFormat {
  uint32_t sample_rate = 0;
  uint16_t channels = 0;
  uint16_t bits_per_sample = 0;
  SampleKind kind = SampleKind::integer;

  bool operator==(const WavFormat&) const = default;
};

// "Int" or "Float", as error messages name a sample kind.
constexpr const char* sample_kind_name(SampleKind kind) { return kind == SampleKind::integer ? "Int" : "Float"; }

}  // namespace minutari::audio
