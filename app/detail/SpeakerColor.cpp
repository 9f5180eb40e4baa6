#include "app/detail/SpeakerColor.h"

namespace minutari::app {

namespace {

constexpr uint64_t hashStart = 0x14650FB0739D0383ULL;
constexpr uint64_t fnvPrime = 0x100000001B3ULL;

// The N of "Speaker N" when N is a whole number that fits 64 bits: an optional sign, then digits only.
std::optional<int64_t> speakerNumber(const QString& label) {
  static const QString prefix = QStringLiteral("Speaker ");
  if (!label.startsWith(prefix)) return std::nullopt;
  const QStringView rest = QStringView(label).mid(prefix.size());
  if (rest.isEmpty()) return std::nullopt;
  const qsizetype digitsFrom = (rest.front() == u'+' || rest.front() == u'-') ? 1 : 0;
  if (digitsFrom == rest.size()) return std::nullopt;
  for (qsizetype i = digitsFrom; i < rest.size(); ++i) {
    if (rest[i] < u'0' || rest[i] > u'9') return std::nullopt;
  }
  bool ok = false;
  const qlonglong number = rest.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return number;
}

}  // namespace

const std::array<QColor, 10>& SpeakerPalette::colors() {
  static const std::array<QColor, 10> built = [] {
    std::array<QColor, 10> colors;
    for (size_t i = 0; i < swatches.size(); ++i) colors[i] = *colorFromHex(QLatin1StringView(swatches[i].hex));
    return colors;
  }();
  return built;
}

std::optional<QColor> colorFromHex(const QString& text) {
  QStringView hex = QStringView(text).trimmed();
  if (hex.startsWith(u'#')) hex = hex.mid(1);
  if (hex.size() != 6) return std::nullopt;
  uint32_t value = 0;
  for (const QChar c : hex) {
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= u'0' && u <= u'9') digit = u - u'0';
    else if (u >= u'a' && u <= u'f') digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F') digit = u - u'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return QColor::fromRgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                         static_cast<int>(value & 0xFF));
}

uint64_t stableHash(const QString& label) {
  uint64_t hash = hashStart;
  for (const char byte : label.toUtf8()) {
    hash ^= static_cast<uint8_t>(byte);
    hash *= fnvPrime;
  }
  return hash;
}

QColor derivedSpeakerColor(const QString& label) {
  const auto& palette = SpeakerPalette::colors();
  if (label == u"Me") return palette[0];
  if (label == u"Other") return palette[1];
  // Numbers below 1 (only a user's rename can write them) are hashed like any other name.
  if (const auto number = speakerNumber(label); number && *number >= 1)
    return palette[static_cast<size_t>((*number - 1) % 10)];
  return palette[stableHash(label) % 10];
}

QColor shownSpeakerColor(const QString& label, const QHash<QString, QString>& chosenColors) {
  const auto chosen = chosenColors.constFind(label);
  if (chosen != chosenColors.constEnd()) {
    if (auto color = colorFromHex(*chosen)) return *color;
  }
  return derivedSpeakerColor(label);
}

}  // namespace minutari::app
