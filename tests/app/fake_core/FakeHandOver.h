#pragma once

// What the stand-in core's exported functions need around their handlers: the arguments as texts for the
// call log, and the handlers' values turned into handles exactly as the real core issues them.

#include "bridge/handles.hpp"
#include "tests/app/fake_core/generated/fake_handlers.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace minutari::fake {

inline std::string describe(const std::string& text) { return text; }
inline std::string describe(bool value) { return value ? "true" : "false"; }
template <class Number>
  requires std::is_arithmetic_v<Number>
std::string describe(Number value) {
  return std::to_string(value);
}

inline CoreString* hand_over(std::string&& text) { return bridge::new_text(std::move(text)); }
inline CoreString* hand_over(std::optional<std::string>&& text) {
  return text ? bridge::new_text(std::move(*text)) : nullptr;
}
inline Vec_CoreString* hand_over(std::vector<std::string>&& texts) {
  Vec_CoreString list;
  for (auto& text : texts) list.items.push_back(CoreString{std::move(text)});
  return bridge::issue(std::move(list));
}
inline Vec_f32* hand_over(std::vector<float>&& values) { return bridge::issue(Vec_f32{std::move(values)}); }

template <class Record>
  requires requires { typename ListOf<Record>::type; }
Record* hand_over(Record&& record) {
  return bridge::issue(std::move(record));
}
template <class Record>
Record* hand_over(std::optional<Record>&& record) {
  return record ? bridge::issue(std::move(*record)) : nullptr;
}

// A list of records: its type is the record's Vec_ type.
template <class Record>
auto hand_over(std::vector<Record>&& records) {
  using List = typename ListOf<Record>::type;
  return bridge::issue(List{std::move(records)});
}

// Scalars pass through.
template <class Number>
  requires std::is_arithmetic_v<Number>
Number hand_over(Number value) {
  return value;
}

}  // namespace minutari::fake
