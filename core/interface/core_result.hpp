#pragma once

#include "core/error.hpp"

#include <string>

namespace minutari::interface {

// The outcome of a changing call as the application receives it: on failure the error's whole text, on
// success empty or the call's payload.
struct CoreResult {
  std::string message;
  bool ok = false;
};

// Success with no payload, or the failure's whole text.
inline CoreResult core_result(const Status& status) {
  if (status) return {.message = {}, .ok = true};
  return {.message = status.error().text(), .ok = false};
}

// Success with `payload(value)` as the message, or the failure's whole text.
template <class T, class Payload>
CoreResult core_result(const Result<T>& outcome, Payload payload) {
  if (!outcome) return {.message = outcome.error().text(), .ok = false};
  return {.message = payload(*outcome), .ok = true};
}

// A count or an id as the message: plain decimal digits.
inline std::string decimal(auto number) { return std::to_string(number); }

}  // namespace minutari::interface
