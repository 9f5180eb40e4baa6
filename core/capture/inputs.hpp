#pragma once

#include "core/capture/pulse.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Which of the server's sources are microphones, how the user names them and how we record them. Every
// source is an input except the monitor of an output device, which carries what the machine plays.
namespace minutari::capture {

// Every microphone is recorded at this rate, whatever the device's own: the server resamples, and the
// Opus tracks made from the recording take only this rate.
constexpr uint32_t recording_rate = 48000;

// The inputs' names (their descriptions) in the server's order, with runs of equal adjacent names collapsed.
std::vector<std::string> input_names(const std::vector<Source>& sources);

// The first input whose name is exactly `name`, or null.
const Source* first_input_named(const std::vector<Source>& sources, std::string_view name);

// The server's default source when it is an input, or null: a machine whose default source is a monitor
// has no microphone.
const Source* default_input(const SourceList& list);

// How a source is recorded: at `recording_rate`, with its channel count capped at 2 (the server mixes
// more down) and in the format that carries its samples without loss.
StreamSpec stream_spec_for(const Source& source);

}  // namespace minutari::capture
