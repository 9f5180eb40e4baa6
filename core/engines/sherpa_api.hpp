#pragma once

#include "core/error.hpp"

#include <cstdint>

// The part of sherpa-onnx's C interface that the core calls, declared for exactly the pinned release (the
// package ships no header). The records mirror the library's field order; the library reads every field of
// a configuration, so each record is complete down to the last field even where the core leaves it zero.
// Loading checks the release, so a different library is refused instead of misreading these layouts.
namespace minutari::engines::sherpa {

inline constexpr const char* pinned_version = "1.13.8";

extern "C" {

struct SherpaOnnxFeatureConfig {
  int32_t sample_rate;
  int32_t feature_dim;
};

struct SherpaOnnxOfflineTransducerModelConfig {
  const char* encoder;
  const char* decoder;
  const char* joiner;
};

// The model families with one file: paraformer, NeMo CTC, TDNN, Dolphin, Zipformer CTC, WeNet CTC,
// omnilingual CTC, MedASR CTC and FireRedASR CTC all use this shape.
struct SherpaOnnxOfflineSingleModelConfig {
  const char* model;
};

struct SherpaOnnxOfflineWhisperModelConfig {
  const char* encoder;
  const char* decoder;
  const char* language;
  const char* task;
  int32_t tail_paddings;
  int32_t enable_token_timestamps;
  int32_t enable_segment_timestamps;
};

struct SherpaOnnxOfflineSenseVoiceModelConfig {
  const char* model;
  const char* language;
  int32_t use_itn;
};

struct SherpaOnnxOfflineMoonshineModelConfig {
  const char* preprocessor;
  const char* encoder;
  const char* uncached_decoder;
  const char* cached_decoder;
  const char* merged_decoder;
};

struct SherpaOnnxOfflineFireRedAsrModelConfig {
  const char* encoder;
  const char* decoder;
};

struct SherpaOnnxOfflineCanaryModelConfig {
  const char* encoder;
  const char* decoder;
  const char* src_lang;
  const char* tgt_lang;
  int32_t use_pnc;
};

struct SherpaOnnxOfflineFunASRNanoModelConfig {
  const char* encoder_adaptor;
  const char* llm;
  const char* embedding;
  const char* tokenizer;
  const char* system_prompt;
  const char* user_prompt;
  int32_t max_new_tokens;
  float temperature;
  float top_p;
  int32_t seed;
  const char* language;
  int32_t itn;
  const char* hotwords;
};

struct SherpaOnnxOfflineQwen3ASRModelConfig {
  const char* conv_frontend;
  const char* encoder;
  const char* decoder;
  const char* tokenizer;
  int32_t max_total_len;
  int32_t max_new_tokens;
  float temperature;
  float top_p;
  int32_t seed;
  const char* hotwords;
};

struct SherpaOnnxOfflineCohereTranscribeModelConfig {
  const char* encoder;
  const char* decoder;
  const char* language;
  int32_t use_punct;
  int32_t use_itn;
};

struct SherpaOnnxOfflineModelConfig {
  SherpaOnnxOfflineTransducerModelConfig transducer;
  SherpaOnnxOfflineSingleModelConfig paraformer;
  SherpaOnnxOfflineSingleModelConfig nemo_ctc;
  SherpaOnnxOfflineWhisperModelConfig whisper;
  SherpaOnnxOfflineSingleModelConfig tdnn;
  const char* tokens;
  int32_t num_threads;
  int32_t debug;
  const char* provider;
  const char* model_type;
  const char* modeling_unit;
  const char* bpe_vocab;
  const char* telespeech_ctc;
  SherpaOnnxOfflineSenseVoiceModelConfig sense_voice;
  SherpaOnnxOfflineMoonshineModelConfig moonshine;
  SherpaOnnxOfflineFireRedAsrModelConfig fire_red_asr;
  SherpaOnnxOfflineSingleModelConfig dolphin;
  SherpaOnnxOfflineSingleModelConfig zipformer_ctc;
  SherpaOnnxOfflineCanaryModelConfig canary;
  SherpaOnnxOfflineSingleModelConfig wenet_ctc;
  SherpaOnnxOfflineSingleModelConfig omnilingual;
  SherpaOnnxOfflineSingleModelConfig medasr;
  SherpaOnnxOfflineFunASRNanoModelConfig funasr_nano;
  SherpaOnnxOfflineSingleModelConfig fire_red_asr_ctc;
  SherpaOnnxOfflineQwen3ASRModelConfig qwen3_asr;
  SherpaOnnxOfflineCohereTranscribeModelConfig cohere_transcribe;
};

struct SherpaOnnxOfflineLMConfig {
  const char* model;
  float scale;
};

struct SherpaOnnxHomophoneReplacerConfig {
  const char* dict_dir;
  const char* lexicon;
  const char* rule_fsts;
};

struct SherpaOnnxOfflineRecognizerConfig {
  SherpaOnnxFeatureConfig feat_config;
  SherpaOnnxOfflineModelConfig model_config;
  SherpaOnnxOfflineLMConfig lm_config;
  const char* decoding_method;
  int32_t max_active_paths;
  const char* hotwords_file;
  float hotwords_score;
  const char* rule_fsts;
  const char* rule_fars;
  float blank_penalty;
  SherpaOnnxHomophoneReplacerConfig hr;
};

// Owned by the library; freed with destroy_offline_recognizer_result.
struct SherpaOnnxOfflineRecognizerResult {
  const char* text;
  float* timestamps;
  int32_t count;
  const char* tokens;
  const char* const* tokens_arr;
  const char* json;
  const char* lang;
  const char* emotion;
  const char* event;
  float* durations;
  float* ys_log_probs;
  const float* segment_timestamps;  // seconds from the stream's first sample
  const float* segment_durations;   // seconds
  const char* segment_texts;
  const char* const* segment_texts_arr;
  int32_t segment_count;
};

struct SherpaOnnxSpeakerEmbeddingExtractorConfig {
  const char* model;
  int32_t num_threads;
  int32_t debug;
  const char* provider;
};

struct SherpaOnnxOfflineRecognizer;
struct SherpaOnnxOfflineStream;
struct SherpaOnnxOnlineStream;
struct SherpaOnnxSpeakerEmbeddingExtractor;

}  // extern "C"

// The functions, resolved once from the loaded library.
struct Api {
  const char* (*get_version_str)();

  const SherpaOnnxOfflineRecognizer* (*create_offline_recognizer)(const SherpaOnnxOfflineRecognizerConfig*);
  void (*destroy_offline_recognizer)(const SherpaOnnxOfflineRecognizer*);
  const SherpaOnnxOfflineStream* (*create_offline_stream)(const SherpaOnnxOfflineRecognizer*);
  void (*destroy_offline_stream)(const SherpaOnnxOfflineStream*);
  void (*accept_waveform_offline)(const SherpaOnnxOfflineStream*, int32_t sample_rate, const float* samples,
                                  int32_t n);
  void (*decode_offline_stream)(const SherpaOnnxOfflineRecognizer*, const SherpaOnnxOfflineStream*);
  const SherpaOnnxOfflineRecognizerResult* (*get_offline_stream_result)(const SherpaOnnxOfflineStream*);
  void (*destroy_offline_recognizer_result)(const SherpaOnnxOfflineRecognizerResult*);

  const SherpaOnnxSpeakerEmbeddingExtractor* (*create_speaker_embedding_extractor)(
      const SherpaOnnxSpeakerEmbeddingExtractorConfig*);
  void (*destroy_speaker_embedding_extractor)(const SherpaOnnxSpeakerEmbeddingExtractor*);
  int32_t (*speaker_embedding_extractor_dim)(const SherpaOnnxSpeakerEmbeddingExtractor*);
  const SherpaOnnxOnlineStream* (*speaker_embedding_extractor_create_stream)(
      const SherpaOnnxSpeakerEmbeddingExtractor*);
  int32_t (*speaker_embedding_extractor_is_ready)(const SherpaOnnxSpeakerEmbeddingExtractor*,
                                                  const SherpaOnnxOnlineStream*);
  const float* (*speaker_embedding_extractor_compute_embedding)(const SherpaOnnxSpeakerEmbeddingExtractor*,
                                                                const SherpaOnnxOnlineStream*);
  void (*speaker_embedding_extractor_destroy_embedding)(const float*);
  void (*online_stream_accept_waveform)(const SherpaOnnxOnlineStream*, int32_t sample_rate, const float* samples,
                                        int32_t n);
  void (*online_stream_input_finished)(const SherpaOnnxOnlineStream*);
  void (*destroy_online_stream)(const SherpaOnnxOnlineStream*);
};

// Opens libsherpa-onnx-c-api.so once per process (from the pinned folder, else the loader's search path)
// and resolves every function above. The outcome, good or bad, is kept for the life of the process.
// Errors: "load sherpa-onnx: " + the loader's message, "missing symbol <name>", or a release other than the
// pinned one.
Result<const Api*> api();

}  // namespace minutari::engines::sherpa
