#include "core/engines/onnx_api.hpp"
#include "core/engines/onnx_environment.hpp"
#include "core/engines/onnx_session.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tiny_whisper.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

// Each declared member of the runtime's table is called here against the real library and does what its name
// says: a member at the wrong place would call another function and fail or crash.
namespace minutari::engines::onnx {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The tiny model's sizes (tests/support/tiny_whisper_model.py).
constexpr int64_t text_layers = 1, text_ctx = 64, text_state = 4, audio_ctx = 10, vocabulary = 1511;
constexpr int64_t start_of_transcript = 5, first_timestamp = 10;

const Api& loaded() {
  auto runtime = api();
  if (!runtime) throw std::runtime_error(runtime.error().text());
  return **runtime;
}

std::size_t thread_count() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                std::filesystem::directory_iterator()));
}

struct Decoder {
  test::TempDir folder;
  whisper::ModelFiles files = test::write_tiny_whisper_model(folder / "model");
};

// The decoder's inputs for one step from the start of the transcript, over memory the test owns.
struct DecoderInputs {
  explicit DecoderInputs(const Api& api) {
    for (std::size_t i = 0; i < self_k.size(); ++i) self_k[i] = static_cast<float>(i) * 0.5f;
    values.push_back(*tensor_over(api, std::span(tokens), token_shape));
    values.push_back(*tensor_over(api, std::span(self_k), self_shape));
    values.push_back(*tensor_over(api, std::span(self_v), self_shape));
    values.push_back(*tensor_over(api, std::span(cross_k), cross_shape));
    values.push_back(*tensor_over(api, std::span(cross_v), cross_shape));
    values.push_back(*tensor_over(api, std::span(offset), offset_shape));
    for (const auto& value : values) raw.push_back(value.get());
  }
  std::vector<int64_t> tokens{start_of_transcript};
  std::vector<float> self_k = std::vector<float>(text_layers * text_ctx * text_state);
  std::vector<float> self_v = std::vector<float>(text_layers * text_ctx * text_state);
  std::vector<float> cross_k = std::vector<float>(text_layers * audio_ctx * text_state);
  std::vector<float> cross_v = std::vector<float>(text_layers * audio_ctx * text_state);
  std::vector<int64_t> offset{0};
  std::vector<int64_t> token_shape{1, 1}, self_shape{text_layers, 1, text_ctx, text_state},
      cross_shape{text_layers, 1, audio_ctx, text_state}, offset_shape{1};
  std::vector<Value> values;
  std::vector<const OrtValue*> raw;
  static constexpr const char* names[] = {"tokens", "in_n_layer_self_k_cache", "in_n_layer_self_v_cache",
                                          "n_layer_cross_k", "n_layer_cross_v", "offset"};
};

int64_t best_token(const Api& api, OrtValue* logits) {
  const float* data = *floats_of(api, logits);
  return std::max_element(data, data + vocabulary) - data;
}

// The table is used only on the runtime it was proven on here, the one that ships: another is refused by name.
TEST(OnnxApi, IsUsedOnlyOnTheRuntimeItWasProvenOn) {
  loaded();
  EXPECT_STREQ(runtime_version(), proven_runtime_version);
  EXPECT_TRUE(check_proven_runtime(proven_runtime_version));
  for (const char* other : {"1.28.3", "1.29.0", "1.28", ""}) {
    auto refused = check_proven_runtime(other);
    ASSERT_FALSE(refused) << other;
    EXPECT_EQ(refused.error().text(),
              "ONNX Runtime " + std::string(other) + " is loaded, our interface table is proven on 1.28.2");
  }
}

TEST(OnnxApi, StatusesCarryTheirCodeAndMessage) {
  const Api& api = loaded();
  OrtStatus* status = api.create_status(error_invalid_argument, "a made-up failure");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(api.get_error_code(status), error_invalid_argument);
  EXPECT_STREQ(api.get_error_message(status), "a made-up failure");
  api.release_status(status);
  EXPECT_EQ(checked(api, nullptr).has_value(), true);
  EXPECT_EQ(checked(api, api.create_status(error_invalid_argument, "told")).error().text(), "told");
}

TEST(OnnxApi, SessionNamesTheModelsInputsOutputsAndMetadata) {
  Decoder model;
  auto decoder = Session::open(model.files.decoder, {});
  ASSERT_TRUE(decoder) << decoder.error().text();
  EXPECT_THAT(decoder->input_names(), ElementsAre("tokens", "in_n_layer_self_k_cache", "in_n_layer_self_v_cache",
                                                  "n_layer_cross_k", "n_layer_cross_v", "offset"));
  EXPECT_THAT(decoder->output_names(), ElementsAre("logits", "out_n_layer_self_k_cache", "out_n_layer_self_v_cache"));

  auto encoder = Session::open(model.files.encoder, {});
  ASSERT_TRUE(encoder) << encoder.error().text();
  EXPECT_EQ(encoder->metadata("n_text_ctx"), "64");
  EXPECT_EQ(encoder->metadata("no such key"), std::nullopt);

  auto missing = Session::open(model.folder / "absent.onnx", {});
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error().text(), HasSubstr("absent.onnx"));
}

// The pool has as many threads as asked for, the calling one among them.
TEST(OnnxApi, SessionThreadsAreTheOnesAskedFor) {
  Decoder model;
  ASSERT_TRUE(api());
  for (int threads : {1, 4}) {
    const std::size_t before = thread_count();
    auto session = Session::open(model.files.decoder, {threads});
    ASSERT_TRUE(session) << session.error().text();
    EXPECT_EQ(thread_count() - before, static_cast<std::size_t>(threads - 1)) << threads << " threads";
  }
}

// A configuration entry reaches the session: a model read in the runtime's other format is refused.
TEST(OnnxApi, ConfigurationEntriesReachTheSession) {
  Decoder model;
  const Api& api = loaded();
  for (const char* format : {"ONNX", "ORT"}) {
    OrtSessionOptions* options = nullptr;
    ASSERT_TRUE(checked(api, api.create_session_options(&options)));
    ASSERT_TRUE(checked(api, api.add_session_config_entry(options, "session.load_model_format", format)));
    OrtSession* session = nullptr;
    const Status created = checked(api, api.create_session(environment(), model.files.decoder.c_str(), options,
                                                           &session));
    EXPECT_EQ(created.has_value(), std::string(format) == "ONNX") << format;
    if (session != nullptr) api.release_session(session);
    api.release_session_options(options);
  }
}

TEST(OnnxApi, RunReadsTensorsInPlaceAndGivesShapedOutputs) {
  Decoder model;
  const Api& api = loaded();
  auto decoder = Session::open(model.files.decoder, {2});
  ASSERT_TRUE(decoder) << decoder.error().text();
  DecoderInputs inputs(api);
  const char* outputs_wanted[] = {"logits", "out_n_layer_self_k_cache"};
  auto outputs = decoder->run(DecoderInputs::names, inputs.raw, outputs_wanted);
  ASSERT_TRUE(outputs) << outputs.error().text();
  ASSERT_EQ(outputs->size(), 2u);
  EXPECT_THAT(*shape_of(api, (*outputs)[0].get()), ElementsAre(1, 1, vocabulary));
  EXPECT_EQ(best_token(api, (*outputs)[0].get()), first_timestamp);
  const float* cache = *floats_of(api, (*outputs)[1].get());
  EXPECT_TRUE(std::equal(inputs.self_k.begin(), inputs.self_k.end(), cache));

  const char* unknown[] = {"no such output"};
  EXPECT_FALSE(decoder->run(DecoderInputs::names, inputs.raw, unknown));
}

// Bound outputs land in the caller's memory; an output bound to the device comes back allocated by the runtime.
TEST(OnnxApi, BindingWritesIntoBoundMemory) {
  Decoder model;
  const Api& api = loaded();
  auto decoder = Session::open(model.files.decoder, {2});
  ASSERT_TRUE(decoder) << decoder.error().text();
  DecoderInputs inputs(api);
  std::vector<float> out_k(inputs.self_k.size(), -1.0f), out_v(inputs.self_v.size(), -1.0f);
  auto out_k_value = tensor_over(api, std::span(out_k), inputs.self_shape);
  auto out_v_value = tensor_over(api, std::span(out_v), inputs.self_shape);
  auto binding = Binding::create(*decoder);
  ASSERT_TRUE(binding) << binding.error().text();
  for (std::size_t i = 0; i < inputs.raw.size(); ++i) ASSERT_TRUE(binding->input(DecoderInputs::names[i], inputs.raw[i]));
  ASSERT_TRUE(binding->output_allocated("logits"));
  ASSERT_TRUE(binding->output("out_n_layer_self_k_cache", out_k_value->get()));
  ASSERT_TRUE(binding->output("out_n_layer_self_v_cache", out_v_value->get()));

  ASSERT_TRUE(binding->run());
  EXPECT_EQ(out_k, inputs.self_k);
  EXPECT_EQ(out_v, inputs.self_v);
  auto outputs = binding->outputs();
  ASSERT_TRUE(outputs) << outputs.error().text();
  ASSERT_EQ(outputs->size(), 3u);
  EXPECT_EQ(best_token(api, (*outputs)[0].get()), first_timestamp);
  EXPECT_EQ(*floats_of(api, (*outputs)[1].get()), out_k.data());

  // The next step reads the token the binding now points at.
  inputs.tokens[0] = first_timestamp;
  ASSERT_TRUE(binding->run());
  EXPECT_EQ(best_token(api, (*binding->outputs())[0].get()), 0);

  EXPECT_FALSE(binding->input("no such input", inputs.raw[0]));
}

}  // namespace
}  // namespace minutari::engines::onnx
