#pragma once

#include "core/error.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

// Reading JSON that comes from outside (service replies, model output). Nesting is capped so that neither
// parsing nor using the value can exhaust the stack. Two flaws that would otherwise cost the whole text are
// read leniently instead: an escaped lone surrogate becomes U+FFFD, and a number beyond the range of a double
// becomes the largest double of its sign.
//
// Which JSON reader to use:
// - a service's HTTP reply: `http::json_reply` (core/http_json.hpp), which reads the body through this one;
// - other text from outside that is read whole (a model's answer, a literal inside it): this one;
// - a bundle's manifest, whose refusals must say where: `transfer::json::Reader` (core/transfer/json_reader.hpp);
// - the settings file, read strictly key by key: `settings::from_json_text` (core/settings_json.hpp).
// Nothing else builds a document with nlohmann's parser, which has no nesting cap.
namespace minutari::json_read {

inline constexpr std::size_t max_depth = 128;

struct Document {
  nlohmann::json value;
  // Where an object names a key again (the later value is the one kept), as pointers to that key.
  std::vector<nlohmann::json::json_pointer> repeated_keys;
  // Where a number written as an integer (no fraction, no exponent) lies beyond 64 bits, so that it is held as
  // a double, as pointers to it.
  std::vector<nlohmann::json::json_pointer> integers_beyond_64_bits;

  bool repeats(const nlohmann::json::json_pointer& key) const;
  bool is_integer_beyond_64_bits(const nlohmann::json::json_pointer& number) const;
};

// The error is the parser's message, or "JSON nested deeper than 128 levels".
Result<Document> parse_document(std::string_view text);
Result<nlohmann::json> parse(std::string_view text);

}  // namespace minutari::json_read
