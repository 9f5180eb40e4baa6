#include "app/settings/ModelChoices.h"

#include <array>

namespace minutari::app {

namespace {

// How many codes each choice has, from 0 up.
template <class Choice>
constexpr uint8_t codeCount = 0;
template <>
constexpr uint8_t codeCount<SummaryBackend> = 5;
template <>
constexpr uint8_t codeCount<TranscriptionBackend> = 2;
template <>
constexpr uint8_t codeCount<DiarizationBackend> = 2;
template <>
constexpr uint8_t codeCount<DiarizationModelChoice> = 3;
template <>
constexpr uint8_t codeCount<WhisperVariantChoice> = 4;
template <>
constexpr uint8_t codeCount<QwenVariantChoice> = 7;

template <class Choice>
QList<Choice> casesUpTo() {
  QList<Choice> cases;
  for (uint8_t code = 0; code < codeCount<Choice>; ++code) cases.append(static_cast<Choice>(code));
  return cases;
}

struct WhisperFacts {
  const char* title;
  int64_t size;
  const char* note;
};
constexpr std::array<WhisperFacts, 4> whisperFacts{{
    {"Turbo Q5", 574000000, "fast"},
    {"Turbo Q8", 874000000, nullptr},
    {"Large-v3 Q5", 1081000000, "better non-English"},
    {"Large-v3 F16", 3095033483, "best"},
}};

constexpr std::array<const char*, 7> qwenNames{
    "Qwen 2.5-1.5B Q4 (1 GB, fastest)", "Qwen 2.5-3B Q4 (1.83 GB)",   "Qwen 2.5-7B Q4 (4.4 GB, best)",
    "Gemma 3 1B Q4 (0.81 GB, fastest)", "Gemma 3 4B Q4 (2.49 GB)",    "Gemma 3 12B Q4 (7.3 GB)",
    "Gemma 3 27B Q4 (16.5 GB, best)"};

}  // namespace

template <class Choice>
std::optional<Choice> choiceFromCode(uint8_t code) {
  if (code >= codeCount<Choice>) return std::nullopt;
  return static_cast<Choice>(code);
}

template <class Choice>
const QList<Choice>& allChoices() {
  static const QList<Choice> cases = casesUpTo<Choice>();
  return cases;
}

#define MINUTARI_CHOICE(Choice)                                          \
  template std::optional<Choice> choiceFromCode<Choice>(uint8_t code); \
  template const QList<Choice>& allChoices<Choice>();
MINUTARI_CHOICE(SummaryBackend)
MINUTARI_CHOICE(TranscriptionBackend)
MINUTARI_CHOICE(DiarizationBackend)
MINUTARI_CHOICE(DiarizationModelChoice)
MINUTARI_CHOICE(WhisperVariantChoice)
MINUTARI_CHOICE(QwenVariantChoice)
#undef MINUTARI_CHOICE

LocalModelStatus statusFromCode(uint8_t code) {
  return code <= codeOf(LocalModelStatus::failed) ? static_cast<LocalModelStatus>(code) : LocalModelStatus::missing;
}

QString titleOf(SummaryBackend backend) {
  static const std::array<const char*, 5> titles{"Off", "Local", "Anthropic", "OpenAI", "LM Studio"};
  return QString::fromUtf8(titles.at(codeOf(backend)));
}

QString titleOf(TranscriptionBackend backend) {
  return backend == TranscriptionBackend::openai ? QStringLiteral("OpenAI") : QStringLiteral("Local");
}

QString titleOf(DiarizationBackend backend) {
  return backend == DiarizationBackend::openai ? QStringLiteral("OpenAI (LLM)") : QStringLiteral("Local");
}

QString titleOf(DiarizationModelChoice model) {
  static const std::array<const char*, 3> titles{"WeSpeaker ResNet293 (110 MB, accurate)",
                                                 "WeSpeaker ResNet34 (26 MB, balanced)",
                                                 "3D-Speaker CAM++ (28 MB, fastest)"};
  return QString::fromUtf8(titles.at(codeOf(model)));
}

QString titleOf(LocalModelFamily family) {
  return family == LocalModelFamily::gemma ? QStringLiteral("Gemma 3") : QStringLiteral("Qwen 2.5");
}

QString formatSize(int64_t bytes) {
  const double megabytes = static_cast<double>(bytes) / 1000000.0;
  if (megabytes >= 1024.0) return QString::asprintf("%.1f GB", megabytes / 1024.0);
  return QString::asprintf("%.0f MB", megabytes);
}

int64_t nominalSize(WhisperVariantChoice variant) { return whisperFacts.at(codeOf(variant)).size; }

QString titleWithSize(WhisperVariantChoice variant) {
  const auto& facts = whisperFacts.at(codeOf(variant));
  return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(facts.title), formatSize(facts.size));
}

QString displayName(WhisperVariantChoice variant) {
  const auto& facts = whisperFacts.at(codeOf(variant));
  if (facts.note == nullptr) return titleWithSize(variant);
  return QStringLiteral("%1 (%2, %3)").arg(QString::fromUtf8(facts.title), formatSize(facts.size), QString::fromUtf8(facts.note));
}

QString displayName(QwenVariantChoice variant) { return QString::fromUtf8(qwenNames.at(codeOf(variant))); }

LocalModelFamily familyOf(QwenVariantChoice variant) {
  return codeOf(variant) > 2 ? LocalModelFamily::gemma : LocalModelFamily::qwen;
}

QList<QwenVariantChoice> qwenCases(LocalModelFamily family) {
  QList<QwenVariantChoice> cases;
  for (auto variant : allChoices<QwenVariantChoice>()) {
    if (familyOf(variant) == family) cases.append(variant);
  }
  return cases;
}

}  // namespace minutari::app
