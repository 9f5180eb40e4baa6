#include "core/capture/inputs.hpp"

#include <algorithm>

namespace minutari::capture {

std::vector<std::string> input_names(const std::vector<Source>& sources) {
  std::vector<std::string> names;
  for (const auto& source : sources) {
    if (source.monitor) continue;
    if (names.empty() || names.back() != source.description) names.push_back(source.description);
  }
  return names;
}

const Source* first_input_named(const std::vector<Source>& sources, std::string_view name) {
  const auto found = std::ranges::find_if(
      sources, [name](const Source& source) { return !source.monitor && source.description == name; });
  return found == sources.end() ? nullptr : &*found;
}

const Source* default_input(const SourceList& list) {
  const auto found = std::ranges::find(list.sources, list.default_source, &Source::name);
  return found == list.sources.end() || found->monitor ? nullptr : &*found;
}

StreamSpec stream_spec_for(const Source& source) {
  return StreamSpec{.rate = recording_rate,
                    .channels = std::min<uint16_t>(source.channels, 2),
                    .format = source.lossless_format};
}

}  // namespace minutari::capture
