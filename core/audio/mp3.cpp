#include "core/audio/mp3.hpp"

#include "core/file_io.hpp"
#include "core/log.hpp"

#include <lame/lame.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

namespace minutari::audio::mp3 {
namespace {

constexpr std::string_view log_target = "minutari_core::audio::mp3";

struct CloseLame {
  void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

std::string other(int code) { return "Other(" + std::to_string(code) + ")"; }

// LAME's return codes as its set-up calls mean them.
std::string setup_cause(int code) {
  switch (code) {
    case -1: return "Generic";
    case -10: return "NoMem";
    case -11: return "BadBRate";
    case -12: return "BadSampleFreq";
    case -13: return "InternalError";
    default: return other(code);
  }
}

// LAME's return codes as its encoding and flushing calls mean them.
std::string encode_cause(int code) {
  switch (code) {
    case -1: return "BufferTooSmall";
    case -2: return "NoMem";
    case -3: return "InvalidState";
    case -4: return "PsychoAcoustic";
    default: return other(code);
  }
}

Status set_up(lame_global_flags* flags) {
  const struct {
    int code;
    const char* step;
  } steps[] = {
      {lame_set_num_channels(flags, 1), "mp3 set_num_channels: "},
      {lame_set_in_samplerate(flags, 48000), "mp3 set_sample_rate: "},
      {lame_set_brate(flags, 128), "mp3 set_brate: "},
      {lame_set_quality(flags, 5), "mp3 set_quality: "},
  };
  for (const auto& step : steps)
    if (step.code < 0) return fail(step.step + setup_cause(step.code));
  if (const int code = lame_init_params(flags); code < 0) return fail("mp3 build: " + setup_cause(code));
  return {};
}

}  // namespace

Status mono48k_to_mp3(std::span<const int16_t> samples, const std::filesystem::path& destination) {
  std::unique_ptr<lame_global_flags, CloseLame> flags(lame_init());
  if (!flags) return fail("mp3 encoder alloc failed");
  if (auto ready = set_up(flags.get()); !ready) return ready;

  // LAME's own bound for the whole stream, 1.25 × samples + 7200 bytes, also leaves room for the flush. Left
  // unfilled: only the part LAME writes is ever touched.
  const std::size_t capacity = samples.size() + (samples.size() + 3) / 4 + 7200;
  const auto mp3 = std::make_unique_for_overwrite<unsigned char[]>(capacity);
  std::size_t used = 0;
  const auto room = [&] { return static_cast<int>(std::min<std::size_t>(capacity - used, INT_MAX)); };
  // LAME converts each call's input to floats in buffers as large as the input: slices of 64 frames keep those
  // buffers small and in cache. The stream does not depend on how the input is sliced.
  constexpr std::size_t slice = 64 * 1152;
  for (std::size_t start = 0; start < samples.size(); start += slice) {
    const auto count = static_cast<int>(std::min(slice, samples.size() - start));
    const int encoded = lame_encode_buffer(flags.get(), samples.data() + start, nullptr, count, mp3.get() + used, room());
    if (encoded < 0) return fail("mp3 encode: " + encode_cause(encoded));
    used += static_cast<std::size_t>(encoded);
  }
  const int flushed = lame_encode_flush_nogap(flags.get(), mp3.get() + used, room());
  if (flushed < 0) return fail("mp3 flush: " + encode_cause(flushed));
  used += static_cast<std::size_t>(flushed);

  const std::string_view bytes(reinterpret_cast<const char*>(mp3.get()), used);
  if (auto written = file_io::replace_atomically(destination, bytes); !written)
    return std::unexpected(std::move(written.error()).context("write " + destination.string()));
  MINUTARI_LOG_INFO("mp3 encoded {} samples → {} ({} bytes)", samples.size(), destination.string(), used);
  return {};
}

}  // namespace minutari::audio::mp3
