#include "core/transcribe/diarize_llm.hpp"

#include "core/json_read.hpp"
#include "core/text.hpp"
#include "core/openai_service.hpp"

#include <limits>
#include <string>

namespace minutari::transcribe::openai {
namespace {

// The OpenAI service this module talks to.
namespace api = ::minutari::openai;

using json = nlohmann::json;

constexpr std::string_view system_prompt =
    "You are a speaker diarization engine. You receive a numbered list of utterances from the remote side of a "
    "phone/video call (the local user is excluded). Assign each utterance to a speaker using 0-based integer ids, "
    "reusing the same id for the same person and incrementing for each new distinct voice as it first appears. "
    "Use conversational context \u2014 turn-taking, names, addressing \u2014 to decide. Return ONLY a JSON object "
    "of the exact form {\"speakers\": [<int>, ...]} with exactly one integer per utterance, in order.";

std::string user_message(std::span<const whisper::Segment> utterances) {
  const std::string count = std::to_string(utterances.size());
  std::string message = "There are " + count + " utterances. Return the speakers array with " + count + " integers.\n\n";
  for (std::size_t i = 0; i < utterances.size(); ++i) {
    message += std::to_string(i) + ": " + text::trim_white_space(utterances[i].text) + "\n";
  }
  return message;
}

// Compact, with every object's keys in order (the default json keeps them sorted).
std::string request_body(std::string_view model, std::span<const whisper::Segment> utterances) {
  const json body = {
      {"messages",
       json::array({{{"content", system_prompt}, {"role", "system"}},
                    {{"content", user_message(utterances)}, {"role", "user"}}})},
      {"model", model},
      {"response_format", {{"type", "json_object"}}},
      {"temperature", 0.0},
  };
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A speaker number as the reply wrote it: an integer from 0 below 2^63 gives its low 32 bits, any negative
// integer the first speaker; larger integers and anything that is not an integer name no speaker.
// `beyond_64_bits` says the value is an integer too large for 64 bits that the parser kept as a double.
std::optional<uint32_t> speaker_number(const json& value, bool beyond_64_bits) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<uint32_t>(number);
  }
  // The parser keeps only negative integers signed.
  if (value.is_number_integer()) return 0u;
  if (beyond_64_bits && value.get<double>() < 0) return 0u;
  return std::nullopt;
}

std::vector<std::optional<uint32_t>> speakers_for(const json_read::Document& answer, std::size_t utterance_count) {
  const json::json_pointer list("/speakers");
  const json& speakers = answer.value.at(list);
  std::vector<std::optional<uint32_t>> result(utterance_count);
  for (std::size_t i = 0; i < utterance_count && i < speakers.size(); ++i) {
    result[i] = speaker_number(speakers[i], answer.is_integer_beyond_64_bits(list / i));
  }
  return result;
}

}  // namespace

Result<std::vector<std::optional<uint32_t>>> diarize_llm(std::string_view api_key, std::string_view model,
                                                         std::span<const whisper::Segment> utterances) {
  if (utterances.empty()) return std::vector<std::optional<uint32_t>>{};
  if (api_key.empty()) return fail("OpenAI API key not set");
  auto client = api::make_client();
  if (!client) return std::unexpected(std::move(client.error()));

  auto headers = api::bearer(api_key);
  headers.push_back({.name = "Content-Type", .value = "application/json"});
  auto reply = api::json_reply(
      client->post(api::endpoint("/v1/chat/completions"), headers, request_body(model, utterances)), "chat");
  if (!reply) return std::unexpected(std::move(reply.error()));
  auto content = api::chat_content(*reply);
  if (!content) return std::unexpected(std::move(content.error()));
  auto answer = in_context(json_read::parse_document(*content), "diarization JSON content");
  if (!answer) return std::unexpected(std::move(answer.error()));

  const json& content_json = answer->value;
  const auto speakers = content_json.find("speakers");
  if (!content_json.is_object() || speakers == content_json.end() || !speakers->is_array()) {
    return fail("diarization response missing 'speakers' array");
  }
  return speakers_for(*answer, utterances.size());
}

}  // namespace minutari::transcribe::openai
