#include "tests/app/testing/PulseSinks.h"

#include <sstream>
#include <stdexcept>

namespace minutari::test {

namespace {

std::string properties(const std::string& description, bool soundCard) {
  std::string list = "device.description=\"" + description + "\"";
  if (soundCard) list += " device.class=sound";
  return "sink_properties='" + list + "'";
}

uint32_t sinkIndex(const std::string& name) {
  std::istringstream lines(pactl({"list", "short", "sinks"}));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    uint32_t index = 0;
    std::string sink;
    if (fields >> index >> sink && sink == name) return index;
  }
  throw std::runtime_error("sink not listed: " + name);
}

}  // namespace

NullSink::NullSink(const std::string& description, uint32_t rate, bool soundCard)
    : name_(unique_name("sink")),
      module_({"module-null-sink", "sink_name=" + name_, "rate=" + std::to_string(rate), properties(description, soundCard)}),
      deviceId_(sinkIndex(name_) + 1) {}

OwnAudioServer::OwnAudioServer() {
  server_ = std::make_unique<PrivatePulseServer>(std::vector<std::string>{});
  speakers_ = std::make_unique<NullSink>("Speakers", 48000, true);
  pactl({"set-default-sink", speakers_->name()});
}

}  // namespace minutari::test
