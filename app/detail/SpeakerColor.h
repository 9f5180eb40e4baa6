#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace minutari::app {

// The ten colours a speaker can be drawn in. Their order fixes every derived colour and the order of the
// transcript's colour menu.
struct SpeakerSwatch {
  const char* name;
  const char* hex;
};

class SpeakerPalette {
 public:
  static constexpr std::array<SpeakerSwatch, 10> swatches{{{"Blue", "#3B82F6"},
                                                           {"Purple", "#8B5CF6"},
                                                           {"Green", "#22C55E"},
                                                           {"Orange", "#F97316"},
                                                           {"Pink", "#EC4899"},
                                                           {"Teal", "#14B8A6"},
                                                           {"Indigo", "#6366F1"},
                                                           {"Red", "#EF4444"},
                                                           {"Brown", "#A16207"},
                                                           {"Cyan", "#06B6D4"}}};

  static const std::array<QColor, 10>& colors();
};

// "#3B82F6", "3b82f6" or either with white space around it; anything else gives no colour.
std::optional<QColor> colorFromHex(const QString& text);

// FNV-1a over the label's UTF-8 bytes, from a start value of our own that every derived colour depends on.
uint64_t stableHash(const QString& label);

// The palette colour a label gets when the user chose none: fixed for "Me", "Other" and numbered
// "Speaker N", hashed for every other label, so a speaker keeps its colour everywhere without being stored.
QColor derivedSpeakerColor(const QString& label);

// The user's colour for the label when its text parses, else the derived one.
QColor shownSpeakerColor(const QString& label, const QHash<QString, QString>& chosenColors);

}  // namespace minutari::app
