#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace minutari {

// An error is a chain of messages, outermost first: each caller that passes an error up adds what it was
// doing, so the joined text reads "open sqlite at /x: unable to open database file".
class Error {
 public:
  explicit Error(std::string message) { chain_.push_back(std::move(message)); }

  // Adds an outer context, in place or on a moved-from error.
  Error& context(std::string outer) & {
    chain_.insert(chain_.begin(), std::move(outer));
    return *this;
  }
  Error&& context(std::string outer) && { return std::move(context(std::move(outer))); }

  // Outermost first.
  const std::vector<std::string>& chain() const { return chain_; }
  // The innermost message: the cause as the failing facility worded it.
  const std::string& root() const { return chain_.back(); }
  // The whole chain joined by ": ".
  std::string text() const;

 private:
  std::vector<std::string> chain_;
};

// g++ 12's std::expected has no monadic members (transform_error, and_then): use in_context and
// MINUTARI_TRY_CTX below to add contexts.
template <class T>
using Result = std::expected<T, Error>;
using Status = Result<void>;

// `return fail("empty tag name");`
inline std::unexpected<Error> fail(std::string message) { return std::unexpected(Error(std::move(message))); }

// Adds a context to a failed result and passes a successful one through: `return in_context(open(p), "open");`
template <class T>
Result<T> in_context(Result<T> result, std::string_view outer) {
  if (!result) result.error().context(std::string(outer));
  return result;
}

}  // namespace minutari

// Unwraps a Result into `var`, or returns its error from the enclosing function with `outer` added.
#define MINUTARI_TRY_CTX(var, expr, outer)                                  \
  auto var##_result_ = (expr);                                              \
  if (!var##_result_) return std::unexpected(std::move(var##_result_.error()).context(outer)); \
  auto var = std::move(*var##_result_)
