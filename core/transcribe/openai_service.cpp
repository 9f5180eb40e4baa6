#include "core/transcribe/openai_service.hpp"

#include <mutex>

namespace minutari::transcribe::openai {
namespace {

struct GuardedService {
  std::mutex mutex;
  Service value;
};

GuardedService& current() {
  // Never destroyed: the worker thread may still send while the process exits.
  static auto* service = new GuardedService();
  return *service;
}

using json = nlohmann::json;

// Walks the text without building anything and stops at the first syntax error or at nesting beyond the limit.
class DepthCheck final : public nlohmann::json_sax<json> {
 public:
  std::string error;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    error = ex.what();
    return false;
  }

 private:
  std::size_t depth_ = 0;

  bool enter() {
    if (++depth_ <= max_json_depth) return true;
    error = "JSON nested deeper than " + std::to_string(max_json_depth) + " levels";
    return false;
  }
  bool leave() {
    --depth_;
    return true;
  }
};

}  // namespace

Service service() {
  auto& guarded = current();
  std::lock_guard lock(guarded.mutex);
  return guarded.value;
}

void set_service(Service replacement) {
  auto& guarded = current();
  std::lock_guard lock(guarded.mutex);
  guarded.value = std::move(replacement);
}

Result<http::Client> make_client() {
  return in_context(http::Client::create({.timeout = service().timeout}), "build openai HTTP client");
}

std::string endpoint(std::string_view path) { return service().base_url + std::string(path); }

std::vector<http::Header> bearer(std::string_view api_key) {
  return {{.name = "Authorization", .value = "Bearer " + std::string(api_key)}};
}

Result<json> json_reply(Result<http::Response> sent, std::string_view exchange) {
  const std::string name = "openai " + std::string(exchange);
  if (!sent) return std::unexpected(std::move(sent.error()).context(name + " POST"));
  if (sent->status < 200 || sent->status > 299) {
    return fail(name + " HTTP " + http::status_line(sent->status) + ": " + sent->body);
  }
  return in_context(parse_json(sent->body), "openai JSON");
}

Result<json> parse_json(std::string_view text) {
  // nlohmann takes a NUL byte for the end of the input, so whatever follows one would go unread.
  if (text.find('\0') != std::string_view::npos) return fail("NUL byte in the text");
  DepthCheck check;
  if (!json::sax_parse(text, &check)) return fail(check.error);
  json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return fail("JSON could not be parsed");
  return value;
}

}  // namespace minutari::transcribe::openai
