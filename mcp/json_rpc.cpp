#include "mcp/json_rpc.hpp"

#include <algorithm>

namespace minutari::mcp {

namespace {

// An id is a string or a number; null only when the request's own id could not be read.
template <class Value>
bool is_valid_id(const Value& id) { return id.is_string() || id.is_number_integer() || id.is_number_unsigned(); }

Json invalid(const Json& id, std::string_view why) { return error_response(id, error_code::invalid_request, why); }

// Far deeper than any message of the protocol (the message itself is the first level); a deeper one is
// refused before a value of it is built, as copying or printing a value recurses once per level.
constexpr std::size_t max_nesting = 64;

// A first pass over a line that builds nothing: whether it is JSON, how deep it nests, and the top level's
// id, so that a message refused for its depth is still answered to its request. The parser walks with a
// stack of its own, whatever the depth.
class Shape : public nlohmann::json_sax<Json> {
 public:
  bool well_formed = true;
  std::size_t deepest = 0;
  Json id;

  bool null() override { return value(nullptr); }
  bool boolean(bool) override { return value(nullptr); }
  bool number_integer(number_integer_t number) override { return value(number); }
  bool number_unsigned(number_unsigned_t number) override { return value(number); }
  bool number_float(number_float_t, const string_t&) override { return value(nullptr); }
  bool string(string_t& text) override { return value(text); }
  bool binary(binary_t&) override { return value(nullptr); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t& name) override {
    id_follows_ = depth_ == 1 && name == "id";
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    well_formed = false;
    return false;
  }

 private:
  template <class Scalar>
  bool value(const Scalar& scalar) {
    if (id_follows_ && depth_ == 1) id = scalar;
    id_follows_ = false;
    return true;
  }
  bool open() {
    id_follows_ = false;
    deepest = std::max(deepest, ++depth_);
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  bool id_follows_ = false;
};

}  // namespace

Incoming read_message(std::string_view line) {
  Shape shape;
  Json::sax_parse(line, &shape);
  if (!shape.well_formed) return error_response(nullptr, error_code::parse_error, "Parse error: not JSON");
  if (shape.deepest > max_nesting) {
    return invalid(is_valid_id(shape.id) ? shape.id : Json(nullptr), "Invalid Request: nested too deeply");
  }
  Received message = Received::parse(line, nullptr, false);
  if (message.is_discarded()) return error_response(nullptr, error_code::parse_error, "Parse error: not JSON");
  if (message.is_array()) return invalid(nullptr, "Invalid Request: batches are not supported");
  if (!message.is_object()) return invalid(nullptr, "Invalid Request: not a JSON object");
  const auto id = message.find("id");
  const bool has_id = id != message.end();
  if (has_id && !is_valid_id(*id)) return invalid(nullptr, "Invalid Request: id must be a string or an integer");
  const Json reply_id = has_id ? Json(*id) : Json(nullptr);
  if (message.value("jsonrpc", Received()) != "2.0") return invalid(reply_id, "Invalid Request: jsonrpc must be \"2.0\"");
  const auto method = message.find("method");
  if (method == message.end()) {
    if (has_id && (message.contains("result") || message.contains("error"))) return Ignored{};
    return invalid(reply_id, "Invalid Request: no method");
  }
  if (!method->is_string()) return invalid(reply_id, "Invalid Request: method must be a string");
  const auto params = message.find("params");
  if (params != message.end() && !params->is_object()) {
    if (!has_id) return Ignored{};
    return error_response(reply_id, error_code::invalid_params, "Invalid params: params must be an object");
  }
  return Message{.id = reply_id,
                 .notification = !has_id,
                 .method = method->get<std::string>(),
                 .params = params == message.end() ? Received::object() : std::move(*params)};
}

Json result_response(const Json& id, Json result) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json error_response(const Json& id, int code, std::string_view message) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

}  // namespace minutari::mcp
