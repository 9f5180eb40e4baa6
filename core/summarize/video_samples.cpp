#include "core/summarize/video_names.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <set>
#include <variant>

namespace minutari::summarize::video_names {
namespace {

using nlohmann::json;

using Scalar = std::variant<std::nullptr_t, bool, int64_t, uint64_t, double, std::string>;

std::string_view kind_of(const Scalar& value) {
  static constexpr std::string_view kinds[] = {"null", "a boolean", "a number", "a number", "a fraction", "a string"};
  return kinds[value.index()];
}

Result<double> as_number(const Scalar& value) {
  if (const auto* integer = std::get_if<int64_t>(&value)) return static_cast<double>(*integer);
  if (const auto* natural = std::get_if<uint64_t>(&value)) return static_cast<double>(*natural);
  if (const auto* fraction = std::get_if<double>(&value)) return *fraction;
  return fail(fmt::format("expected a number, found {}", kind_of(value)));
}

Result<int32_t> as_int32(const Scalar& value) {
  constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
  constexpr int64_t highest = std::numeric_limits<int32_t>::max();
  if (const auto* integer = std::get_if<int64_t>(&value)) {
    if (*integer >= lowest && *integer <= highest) return static_cast<int32_t>(*integer);
  } else if (const auto* natural = std::get_if<uint64_t>(&value)) {
    if (*natural <= static_cast<uint64_t>(highest)) return static_cast<int32_t>(*natural);
  } else {
    return fail(fmt::format("expected an integer, found {}", kind_of(value)));
  }
  return fail("integer out of the 32-bit range");
}

// Builds the samples while nlohmann's parser walks the text, without a document in between. The layout is
// fixed, so the nesting depth tells where the parser is: 0 outside, 1 in the list, 2 in a sample, 3 in its
// tile list, 4 in a tile. Values of unknown keys are walked through without being kept.
class Reader final : public nlohmann::json_sax<json> {
 public:
  bool null() override { return scalar(nullptr); }
  bool boolean(bool value) override { return scalar(value); }
  bool number_integer(number_integer_t value) override { return scalar(int64_t{value}); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(uint64_t{value}); }
  bool number_float(number_float_t value, const string_t&) override { return scalar(double{value}); }
  bool string(string_t& value) override { return scalar(std::move(value)); }
  bool binary(binary_t&) override { return refuse("binary values are not JSON"); }

  bool start_object(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    if (skipping()) return true;
    auto& seen = depth_ == sample_depth ? sample_keys_ : tile_keys_;
    if (!seen.insert(name).second) return refuse(fmt::format("duplicate key {:?}", name));
    key_ = std::move(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    error_ = error.what();
    return false;
  }

  std::vector<FrameSample>& samples() { return samples_; }
  const std::string& error() const { return error_; }

 private:
  static constexpr std::size_t list_depth = 1, sample_depth = 2, tile_list_depth = 3, tile_depth = 4;

  bool skipping() const { return skip_from_ != 0; }

  bool open(bool object) {
    ++depth_;
    if (skipping()) return true;
    const std::string_view kind = object ? "an object" : "an array";
    switch (depth_) {
      case list_depth:
        if (object) return refuse("expected an array of frame samples, found an object");
        return true;
      case sample_depth:
        if (!object) return refuse("expected a sample object, found an array");
        if (samples_.size() == max_samples) return refuse(fmt::format("more than {} frame samples", max_samples));
        samples_.emplace_back();
        sample_keys_.clear();
        return true;
      case tile_depth:
        if (!object) return refuse(fmt::format("{}expected a tile object, found an array", sample_context()));
        if (tile_count_ == max_tiles) return refuse(fmt::format("more than {} name labels", max_tiles));
        ++tile_count_;
        samples_.back().tiles.emplace_back();
        tile_keys_.clear();
        return true;
      default:
        // A value in a sample (entering the tile list, depth 3) or in a tile.
        if (const auto expected = expected_kind(); !expected.empty()) {
          if (expected == "an array" && !object) return true;
          return refuse(field_error(fmt::format("expected {}, found {}", expected, kind)));
        }
        skip_from_ = depth_;
        return true;
    }
  }

  bool close() {
    const std::size_t closing = depth_--;
    if (skipping()) {
      if (closing == skip_from_) skip_from_ = 0;
      return true;
    }
    if (closing == sample_depth && !sample_keys_.contains("t")) return refuse(sample_context() + "missing \"t\"");
    if (closing == tile_depth) {
      if (!tile_keys_.contains("name")) return refuse(tile_context() + "missing \"name\"");
      if (!tile_keys_.contains("cx")) return refuse(tile_context() + "missing \"cx\"");
    }
    return true;
  }

  bool scalar(Scalar&& value) {
    if (skipping()) return true;
    switch (depth_) {
      case 0:
        return refuse(fmt::format("expected an array of frame samples, found {}", kind_of(value)));
      case list_depth:
        return refuse(fmt::format("expected a sample object, found {}", kind_of(value)));
      case tile_list_depth:
        return refuse(fmt::format("{}expected a tile object, found {}", sample_context(), kind_of(value)));
      default:
        if (auto stored = store(std::move(value)); !stored) return refuse(field_error(stored.error().text()));
        return true;
    }
  }

  // What the current key of a sample or tile holds; empty for a key that is skipped.
  std::string_view expected_kind() const {
    if (depth_ <= tile_list_depth) {
      if (key_ == "t") return "a number";
      if (key_ == "active_cx" || key_ == "active_cy" || key_ == "accent_pm") return "an integer";
      if (key_ == "tiles") return "an array";
      return {};
    }
    if (key_ == "name") return "a string";
    if (key_ == "cx" || key_ == "cy") return "an integer";
    return {};
  }

  Status store(Scalar&& value) {
    auto& sample = samples_.back();
    if (depth_ == sample_depth) {
      if (key_ == "t") return read_into(sample.t, as_number(value));
      if (key_ == "active_cx") return read_into(sample.active_cx, as_int32(value));
      if (key_ == "active_cy") return read_into(sample.active_cy, as_int32(value));
      if (key_ == "accent_pm") return read_into(sample.accent_pm, as_int32(value));
      if (key_ == "tiles") return fail(fmt::format("expected an array, found {}", kind_of(value)));
      return {};
    }
    auto& tile = sample.tiles.back();
    if (key_ == "cx") return read_into(tile.cx, as_int32(value));
    if (key_ == "cy") return read_into(tile.cy, as_int32(value));
    if (key_ != "name") return {};
    auto* name = std::get_if<std::string>(&value);
    if (name == nullptr) return fail(fmt::format("expected a string, found {}", kind_of(value)));
    if (name->size() > max_tile_name_bytes) return fail(fmt::format("longer than {} bytes", max_tile_name_bytes));
    tile.name = std::move(*name);
    return {};
  }

  template <class T>
  static Status read_into(T& field, Result<T> read) {
    if (!read) return std::unexpected(std::move(read.error()));
    field = *read;
    return {};
  }

  std::string sample_context() const { return fmt::format("sample {}: ", samples_.size() - 1); }
  std::string tile_context() const {
    return fmt::format("{}tile {}: ", sample_context(), samples_.back().tiles.size() - 1);
  }
  std::string field_error(std::string_view problem) const {
    const auto& context = depth_ > tile_list_depth ? tile_context() : sample_context();
    return fmt::format("{}{:?}: {}", context, key_, problem);
  }

  bool refuse(std::string error) {
    error_ = std::move(error);
    return false;
  }

  std::vector<FrameSample> samples_;
  std::size_t tile_count_ = 0;
  std::size_t depth_ = 0;
  std::size_t skip_from_ = 0;  // the depth of the unknown value being walked through; 0 when none
  std::string key_;
  std::set<std::string, std::less<>> sample_keys_;
  std::set<std::string, std::less<>> tile_keys_;
  std::string error_;
};

}  // namespace

Result<std::vector<FrameSample>> parse_samples(std::string_view json) {
  if (json.size() > max_samples_text_bytes) {
    return fail(fmt::format("frame samples longer than {} bytes", max_samples_text_bytes));
  }
  Reader reader;
  if (!json::sax_parse(json, &reader, json::input_format_t::json, /*strict=*/true)) return fail(reader.error());
  return std::move(reader.samples());
}

}  // namespace minutari::summarize::video_names
