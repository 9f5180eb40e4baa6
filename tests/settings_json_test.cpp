#include "core/file_io.hpp"
#include "core/settings_json.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace minutari::test {
namespace {

using namespace settings;
using ::testing::HasSubstr;

const std::filesystem::path data_dir = std::filesystem::path(MINUTARI_TEST_DATA_DIR) / "settings";

std::string golden(const char* name) {
  auto text = file_io::read_whole(data_dir / name);
  if (!text) throw std::runtime_error("missing golden file " + std::string(name));
  return *text;
}

Settings custom_settings() {
  Settings s;
  s.summary_backend = SummaryBackend::local_server;
  s.anthropic_model = "claude-sonnet-4-5";
  s.openai_model = "gpt-4o";
  s.whisper_model = WhisperModel::large_f16;
  s.transcription_backend = TranscriptionBackend::openai;
  s.diarization_backend = DiarizationBackend::openai;
  s.qwen_model = QwenModel::gemma3_27b;
  s.onboarding_complete = true;
  s.record_window = true;
  s.local_server_url = "http://127.0.0.1:11434/v1";
  s.local_server_model = "qwen2.5:7b";
  s.diarization_model = DiarizationModel::eres2netv2_common;
  s.summary_prompt = "Summarise \"this\"\nin C:\\notes\t\x01\x1f \u2014 caf\u00e9 \U0001F600/\x7f";
  s.speaker_id_prompt = "  ";
  s.semantic_search_enabled = true;
  s.playback_cache_limit_bytes = 5'000'000'000;
  return s;
}

TEST(SettingsJson, WritesTheGoldenTextAndReadsItBack) {
  EXPECT_EQ(to_json_text(Settings{}), golden("defaults.json"));
  EXPECT_EQ(to_json_text(custom_settings()), golden("custom.json"));
  EXPECT_EQ(from_json_text(golden("custom.json")), custom_settings());
  EXPECT_EQ(from_json_text(golden("defaults.json")), Settings{});
}

TEST(SettingsJson, ChoiceCodesArePositionsInTheFileNameLists) {
  EXPECT_EQ(static_cast<int>(QwenModel::medium3_b), 1);
  EXPECT_EQ(name_of(SummaryBackend::local_server), "local-server");
  EXPECT_EQ(name_of(static_cast<WhisperModel>(3)), "large-f16");
  EXPECT_EQ(name_of(DiarizationModel::campplus_common), "campplus-common");
  EXPECT_EQ(default_local_server_url(), Settings{}.local_server_url);
  EXPECT_EQ(default_openai_transcribe_model(), "whisper-1");
}

TEST(SettingsJson, MissingKeysKeepDefaultsAndUnknownKeysAreSkipped) {
  const auto read = from_json_text(R"(
    {"record_window": true,
     "future_option": {"nested": [1, {"summary_backend": 5}], "again": null},
     "future_list": [[[]]], "future_number": -1.5e3,
     "qwen_model": "gemma3-4b", "summary_prompt": "x", "SUMMARY_BACKEND": 7,
     "summary\u005fprompt_extra": null} )");
  ASSERT_TRUE(read) << read.error().text();
  Settings expected;
  expected.record_window = true;
  expected.qwen_model = QwenModel::gemma3_4b;
  expected.summary_prompt = "x";
  EXPECT_EQ(*read, expected);
}

TEST(SettingsJson, LargeQ8IsReadAsLargeF16AndWrittenAsIt) {
  const auto read = from_json_text(R"({"whisper_model": "large-q8"})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->whisper_model, WhisperModel::large_f16);
  EXPECT_THAT(*to_json_text(*read), HasSubstr(R"("whisper_model": "large-f16")"));
}

TEST(SettingsJson, EscapedKeyNamesMatchTheirFields) {
  const auto read = from_json_text(R"({"onboarding\u005fcomplete": true})");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->onboarding_complete);
}

struct BadText {
  const char* name;
  std::string text;
  const char* described_as;
};

class SettingsJsonRefuses : public ::testing::TestWithParam<BadText> {};

TEST_P(SettingsJsonRefuses, TheWholeText) {
  const auto read = from_json_text(GetParam().text);
  ASSERT_FALSE(read) << GetParam().name;
  EXPECT_THAT(read.error().text(), HasSubstr(GetParam().described_as));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsJsonRefuses,
    ::testing::Values(
        BadText{"empty", "", "unexpected end of input"},
        BadText{"white_space_only", " \n\t ", "unexpected end of input"},
        BadText{"array", R"([{"record_window": true}])", "expected an object, found an array"},
        BadText{"string", R"("settings")", "expected an object, found a string"},
        BadText{"null_document", "null", "expected an object, found null"},
        BadText{"wrong_case_choice", R"({"summary_backend": "Local"})", R"(summary_backend: unknown name "Local")"},
        BadText{"unknown_backend", R"({"transcription_backend": "whispercpp"})", "transcription_backend: unknown name"},
        BadText{"unlisted_qwen", R"({"qwen_model": "medium"})", "qwen_model: unknown name"},
        BadText{"q8_alias_only_for_whisper", R"({"qwen_model": "large-q8"})", "qwen_model: unknown name"},
        BadText{"number_for_flag", R"({"record_window": 1})", "record_window: expected true or false, found a number"},
        BadText{"string_for_flag", R"({"record_window": "true"})", "expected true or false, found a string"},
        BadText{"null_for_text", R"({"openai_model": null})", "openai_model: expected a string, found null"},
        BadText{"number_for_text", R"({"summary_prompt": 12})", "summary_prompt: expected a string, found a number"},
        BadText{"negative_size", R"({"playback_cache_limit_bytes": -1})",
                "playback_cache_limit_bytes: expected a whole number of at least 0"},
        BadText{"fractional_size", R"({"playback_cache_limit_bytes": 1.5e9})", "expected a whole number of at least 0"},
        BadText{"string_for_size", R"({"playback_cache_limit_bytes": "2 GB"})", "expected a number, found a string"},
        BadText{"bool_for_choice", R"({"whisper_model": true})", "whisper_model: expected a string, found a boolean"},
        BadText{"object_for_text", R"({"anthropic_model": {}})", "anthropic_model: expected a plain value"},
        BadText{"array_for_flag", R"({"record_window": [true]})", "record_window: expected a plain value"},
        BadText{"duplicate_key", R"({"record_window": true, "record_window": true})", R"(duplicate key "record_window")"},
        BadText{"duplicate_unknown_key", R"({"x": 1, "x": 1})", R"(duplicate key "x")"},
        BadText{"duplicate_through_escape", R"({"record_window": false, "record\u005fwindow": true})", "duplicate key"},
        BadText{"trailing_text", R"({"record_window": true} x)", "parse error"},
        BadText{"second_object", R"({} {})", "parse error"},
        BadText{"nul_after_the_value", std::string(R"({"record_window": true})") + '\0' + "x", "NUL byte"},
        BadText{"trailing_comma", R"({"record_window": true,})", "parse error"},
        BadText{"comment", "// mine\n{}", "parse error"},
        BadText{"byte_order_mark", "\xEF\xBB\xBF{}", "byte-order mark"},
        BadText{"invalid_utf8_in_prompt", "{\"summary_prompt\": \"caf\xE9\"}", "UTF-8"},
        BadText{"invalid_utf8_in_skipped_key", "{\"x\xFF\": 1}", "UTF-8"},
        BadText{"lone_surrogate", R"({"summary_prompt": "\ud800"})", "surrogate"},
        BadText{"raw_control_character", "{\"summary_prompt\": \"a\nb\"}", "control character"},
        BadText{"number_overflow_in_skipped_value", R"({"x": 1e400})", "number overflow"},
        BadText{"truncated", R"({"summary_backend": "local")", "parse error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsJson, DeeplyNestedUnknownValueIsSkippedWithoutRecursion) {
  const std::size_t depth = 1'000'000;
  const auto text = R"({"x": )" + std::string(depth, '[') + std::string(depth, ']') + R"(, "record_window": true})";
  const auto read = from_json_text(text);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_TRUE(read->record_window);
}

TEST(SettingsJson, InvalidUtf8InATextFieldIsASerializeError) {
  Settings s;
  s.category_prompt = "bad \xC3";
  const auto text = to_json_text(s);
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error().text(), HasSubstr("UTF-8"));
}

}  // namespace
}  // namespace minutari::test
