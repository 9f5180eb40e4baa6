#pragma once

#include "core/error.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A thin layer over the PulseAudio client API (PipeWire's pulse server speaks it too): the server's list of
// sources and record streams that hand their buffers to a callback on the client library's own thread.
// Every call opens its own connection, so a server that went away and came back is simply found again.
namespace minutari::capture {

// The two sample formats we ever ask the server for; it converts whatever the device delivers.
enum class SampleFormat : uint8_t { i16, f32 };

std::string_view format_name(SampleFormat format);

struct Source {
  std::string name;         // the server's identifier, used to connect a stream
  std::string description;  // what the user sees and chooses by
  uint32_t rate = 0;
  uint8_t channels = 0;
  // The format that carries the device's samples without loss: 16-bit for 16-bit devices, float for the rest.
  SampleFormat lossless_format = SampleFormat::f32;
  // The monitor of an output device: it carries what the machine plays, not a microphone.
  bool monitor = false;
};

struct SourceList {
  std::vector<Source> sources;  // in the server's order
  std::string default_source;   // the server's default source name; empty when it has none
};

Result<SourceList> list_sources();

struct StreamSpec {
  uint32_t rate = 0;
  uint16_t channels = 0;
  SampleFormat format = SampleFormat::i16;

  size_t sample_bytes() const { return format == SampleFormat::i16 ? 2 : 4; }
};

// Called on the client library's thread. `data` is interleaved samples in the stream's format, or null for
// a gap the server reports in the recording (`bytes` then says how long the gap is). `held_bytes`: what the
// server had already captured after these bytes and not yet handed over, as far as it last told; never more
// than it holds, none when it has not told since.
using DataHandler = std::function<void(const void* data, size_t bytes, size_t held_bytes)>;
// Called at most once, on the client library's thread, when a started stream or its connection fails.
using ErrorHandler = std::function<void(std::string_view message)>;

// A record stream with its own connection and client thread. Destroying it ends the callbacks before the
// destructor returns; it must not be destroyed from inside one of its own callbacks.
class RecordStream {
 public:
  // Connects to the server and prepares a stream of `spec`; nothing is recorded before `start`.
  static Result<std::unique_ptr<RecordStream>> open(const StreamSpec& spec, DataHandler on_data,
                                                    ErrorHandler on_error);
  // Records from the source of that name (the server resamples and remixes to the stream's spec).
  Status start(const std::string& source_name);

  ~RecordStream();
  RecordStream(const RecordStream&) = delete;
  RecordStream& operator=(const RecordStream&) = delete;

  struct State;

 private:
  explicit RecordStream(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace minutari::capture
