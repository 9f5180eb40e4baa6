#include "core/transfer/manifest.hpp"

#include "core/transfer/json_reader.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace minutari::transfer {
namespace {

using nlohmann::ordered_json;
using json::Reader;

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class Member>
struct member_of;
template <class R, class T>
struct member_of<T R::*> {
  using record = R;
  using type = T;
};

// One key of a record: how its value is read into the record and written from it. A field that may be null
// may also be missing.
template <class R>
struct Field {
  std::string_view key;
  bool nullable;
  Status (*read)(Reader&, R&);
  ordered_json (*write)(const R&);
};

// Specialised below for every record of the manifest: its name in refusals and its fields in key order.
template <class R>
struct Record;

template <class T>
Status read_value(Reader& reader, T& value);
template <class T>
ordered_json write_value(const T& value);

template <auto Member>
constexpr auto field(std::string_view key) {
  using R = typename member_of<decltype(Member)>::record;
  using T = typename member_of<decltype(Member)>::type;
  return Field<R>{key, is_optional<T>::value,
                  [](Reader& reader, R& record) { return read_value(reader, record.*Member); },
                  [](const R& record) { return write_value(record.*Member); }};
}

template <>
struct Record<db::MeetingRow> {
  static constexpr std::string_view name = "MeetingRow";
  using M = db::MeetingRow;
  static constexpr std::array fields{
      field<&M::id>("id"),
      field<&M::started_at>("started_at"),
      field<&M::ended_at>("ended_at"),
      field<&M::app_bundle_id>("app_bundle_id"),
      field<&M::app_name>("app_name"),
      field<&M::title>("title"),
      field<&M::mic_path>("mic_path"),
      field<&M::sys_path>("sys_path"),
      field<&M::status>("status"),
      field<&M::summary>("summary"),
      field<&M::summary_source>("summary_source"),
      field<&M::error>("error"),
      field<&M::folder_id>("folder_id"),
      field<&M::window_path>("window_path"),
      field<&M::window_title>("window_title"),
  };
};

template <>
struct Record<db::SegmentRow> {
  static constexpr std::string_view name = "SegmentRow";
  using S = db::SegmentRow;
  static constexpr std::array fields{
      field<&S::id>("id"),           field<&S::meeting_id>("meeting_id"), field<&S::start_ms>("start_ms"),
      field<&S::end_ms>("end_ms"),   field<&S::speaker>("speaker"),       field<&S::text>("text"),
  };
};

template <>
struct Record<db::ActionPointRow> {
  static constexpr std::string_view name = "ActionPointRow";
  using A = db::ActionPointRow;
  static constexpr std::array fields{
      field<&A::id>("id"),     field<&A::meeting_id>("meeting_id"), field<&A::text>("text"),
      field<&A::assignee>("assignee"), field<&A::done>("done"), field<&A::reminder_id>("reminder_id"),
  };
};

template <>
struct Record<db::BookmarkRow> {
  static constexpr std::string_view name = "BookmarkRow";
  using B = db::BookmarkRow;
  static constexpr std::array fields{
      field<&B::id>("id"),
      field<&B::meeting_id>("meeting_id"),
      field<&B::segment_id>("segment_id"),
      field<&B::start_ms>("start_ms"),
      field<&B::char_start>("char_start"),
      field<&B::char_end>("char_end"),
      field<&B::speaker>("speaker"),
      field<&B::quote>("quote"),
      field<&B::note>("note"),
      field<&B::folder_id>("folder_id"),
      field<&B::created_at>("created_at"),
      field<&B::meeting_title>("meeting_title"),
  };
};

template <>
struct Record<db::SpeakerColorRow> {
  static constexpr std::string_view name = "SpeakerColorRow";
  using C = db::SpeakerColorRow;
  static constexpr std::array fields{field<&C::name>("name"), field<&C::color_hex>("color_hex")};
};

template <>
struct Record<MeetingEntry> {
  static constexpr std::string_view name = "MeetingEntry";
  using E = MeetingEntry;
  static constexpr std::array fields{
      field<&E::meeting>("meeting"),
      field<&E::segments>("segments"),
      field<&E::action_points>("action_points"),
      field<&E::bookmarks>("bookmarks"),
      field<&E::tags>("tags"),
      field<&E::speaker_colors>("speaker_colors"),
      field<&E::participants>("participants"),
      field<&E::folder_path>("folder_path"),
      field<&E::has_clean_mic>("has_clean_mic"),
      field<&E::has_video>("has_video"),
  };
};

template <>
struct Record<Bundle> {
  static constexpr std::string_view name = "Bundle";
  static constexpr std::array fields{field<&Bundle::version>("version"), field<&Bundle::meetings>("meetings")};
};

// Reading.

// Refuses the value that comes next as one of the wrong JSON type, naming what was met.
Status wrong_type(Reader& reader, std::string_view expected) {
  auto met = reader.describe_next_value();
  if (!met) return std::unexpected(std::move(met.error()));
  return std::unexpected(reader.refusal("invalid type: " + *met + ", expected " + std::string(expected)));
}

template <std::integral T>
Status read_integer(Reader& reader, T& value) {
  constexpr std::string_view expected = std::is_same_v<T, uint32_t> ? "u32" : "i64";
  const auto next = reader.peek();
  if (next != '-' && !(next >= '0' && next <= '9')) return wrong_type(reader, expected);
  auto number = reader.number();
  if (!number) return std::unexpected(std::move(number.error()));
  using Kind = json::Number::Kind;
  if (number->kind == Kind::floating) {
    return std::unexpected(reader.refusal("invalid type: floating point `" + std::string(number->text) +
                                          "`, expected " + std::string(expected)));
  }
  const bool fits = number->kind == Kind::signed_integer ? std::in_range<T>(number->signed_value)
                                                           : std::in_range<T>(number->unsigned_value);
  if (!fits) {
    return std::unexpected(reader.refusal("invalid value: integer `" + std::string(number->text) + "`, expected " +
                                          std::string(expected)));
  }
  value = number->kind == Kind::signed_integer ? static_cast<T>(number->signed_value)
                                               : static_cast<T>(number->unsigned_value);
  return {};
}

template <class T>
Status read_list(Reader& reader, std::vector<T>& values) {
  if (reader.peek() != '[') return wrong_type(reader, "a sequence");
  reader.take('[');
  if (reader.take(']')) return {};
  for (;;) {
    if (auto read = read_value(reader, values.emplace_back()); !read) return read;
    if (reader.take(']')) return {};
    if (!reader.take(',')) {
      return std::unexpected(reader.peek() ? reader.refusal_of_next("expected `,` or `]`")
                                           : reader.refusal("EOF while parsing a list"));
    }
    if (reader.peek() == ']') return std::unexpected(reader.refusal_of_next("trailing comma"));
  }
}

template <class R>
Status read_object_form(Reader& reader, R& record) {
  constexpr auto& fields = Record<R>::fields;
  std::array<bool, fields.size()> seen{};
  reader.take('{');
  if (!reader.take('}')) {
    for (;;) {
      const auto next = reader.peek();
      if (next != '"') {
        return std::unexpected(next ? reader.refusal_of_next("key must be a string")
                                    : reader.refusal("EOF while parsing an object"));
      }
      auto key = reader.string();
      if (!key) return std::unexpected(std::move(key.error()));
      std::size_t index = 0;
      while (index < fields.size() && fields[index].key != *key) ++index;
      if (index < fields.size() && seen[index]) {
        return std::unexpected(reader.refusal("duplicate field `" + *key + "`"));
      }
      if (auto colon = reader.expect(':'); !colon) return colon;
      if (index == fields.size()) {
        if (auto skipped = reader.skip_value(); !skipped) return skipped;
      } else {
        seen[index] = true;
        if (auto read = fields[index].read(reader, record); !read) return read;
      }
      if (reader.take('}')) break;
      if (!reader.take(',')) {
        return std::unexpected(reader.peek() ? reader.refusal_of_next("expected `,` or `}`")
                                             : reader.refusal("EOF while parsing an object"));
      }
      if (reader.peek() == '}') return std::unexpected(reader.refusal_of_next("trailing comma"));
    }
  }
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (!seen[index] && !fields[index].nullable) {
      return std::unexpected(reader.refusal("missing field `" + std::string(fields[index].key) + "`"));
    }
  }
  return {};
}

template <class R>
Status read_array_form(Reader& reader, R& record) {
  constexpr auto& fields = Record<R>::fields;
  const auto invalid_length = [&](std::size_t length) {
    return std::unexpected(reader.refusal("invalid length " + std::to_string(length) + ", expected struct " +
                                          std::string(Record<R>::name) + " with " + std::to_string(fields.size()) +
                                          " elements"));
  };
  reader.take('[');
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (reader.take(']')) return invalid_length(index);
    if (index > 0) {
      if (!reader.take(',')) {
        return std::unexpected(reader.peek() ? reader.refusal_of_next("expected `,` or `]`")
                                             : reader.refusal("EOF while parsing a list"));
      }
      if (reader.peek() == ']') return std::unexpected(reader.refusal_of_next("trailing comma"));
    }
    if (auto read = fields[index].read(reader, record); !read) return read;
  }
  if (reader.take(']')) return {};
  if (reader.take(',')) {
    return std::unexpected(reader.refusal_of_next(reader.peek() == ']' ? "trailing comma" : "trailing characters"));
  }
  return std::unexpected(reader.peek() ? reader.refusal_of_next("expected `,` or `]`")
                                       : reader.refusal("EOF while parsing a list"));
}

template <class R>
Status read_record(Reader& reader, R& record) {
  const auto next = reader.peek();
  if (next == '{') return read_object_form(reader, record);
  if (next == '[') return read_array_form(reader, record);
  return wrong_type(reader, "struct " + std::string(Record<R>::name));
}

template <class T>
Status read_value(Reader& reader, T& value) {
  if constexpr (is_optional<T>::value) {
    auto null = reader.take_null();
    if (!null) return std::unexpected(std::move(null.error()));
    if (*null) {
      value.reset();
      return {};
    }
    return read_value(reader, value.emplace());
  } else if constexpr (std::is_same_v<T, bool>) {
    const auto next = reader.peek();
    if (next != 't' && next != 'f') return wrong_type(reader, "a boolean");
    auto flag = reader.boolean();
    if (!flag) return std::unexpected(std::move(flag.error()));
    value = *flag;
    return {};
  } else if constexpr (std::is_integral_v<T>) {
    return read_integer(reader, value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (reader.peek() != '"') return wrong_type(reader, "a string");
    auto text = reader.string();
    if (!text) return std::unexpected(std::move(text.error()));
    value = std::move(*text);
    return {};
  } else if constexpr (is_vector<T>::value) {
    return read_list(reader, value);
  } else {
    return read_record(reader, value);
  }
}

// Writing.

template <class T>
ordered_json write_value(const T& value) {
  if constexpr (is_optional<T>::value) {
    return value ? write_value(*value) : ordered_json(nullptr);
  } else if constexpr (std::is_integral_v<T> || std::is_same_v<T, std::string>) {
    return ordered_json(value);
  } else if constexpr (is_vector<T>::value) {
    ordered_json list = ordered_json::array();
    for (const auto& element : value) list.push_back(write_value(element));
    return list;
  } else {
    ordered_json object = ordered_json::object();
    for (const auto& field : Record<T>::fields) object[std::string(field.key)] = field.write(value);
    return object;
  }
}

}  // namespace

Result<std::string> write_manifest(const Bundle& bundle) {
  try {
    return write_value(bundle).dump(2, ' ', false, ordered_json::error_handler_t::replace);
  } catch (const std::exception& error) {
    return fail(error.what());
  }
}

Result<Bundle> read_manifest(std::string_view text) {
  Reader reader(text);
  Bundle bundle;
  if (auto read = read_record(reader, bundle); !read) return std::unexpected(std::move(read.error()));
  if (auto ended = reader.end(); !ended) return std::unexpected(std::move(ended.error()));
  return bundle;
}

}  // namespace minutari::transfer
