#include "app/library/FrameAnalysis.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <cstdint>

namespace minutari::app {
namespace {

// Words that meeting applications show on buttons and labels and that are never a person's name.
const QSet<QString>& uiWordTokens() {
  static const QSet<QString> words{
      QStringLiteral("chat"),    QStringLiteral("people"),   QStringLiteral("raise"),      QStringLiteral("react"),
      QStringLiteral("reactions"), QStringLiteral("view"),   QStringLiteral("notes"),      QStringLiteral("apps"),
      QStringLiteral("more"),    QStringLiteral("camera"),   QStringLiteral("mic"),        QStringLiteral("share"),
      QStringLiteral("leave"),   QStringLiteral("take"),     QStringLiteral("control"),    QStringLiteral("annotate"),
      QStringLiteral("pop"),     QStringLiteral("out"),      QStringLiteral("include"),    QStringLiteral("sound"),
      QStringLiteral("window"),  QStringLiteral("stop"),     QStringLiteral("sharing"),    QStringLiteral("rooms"),
      QStringLiteral("actions"), QStringLiteral("present"),  QStringLiteral("presenting"), QStringLiteral("meeting"),
      QStringLiteral("call"),    QStringLiteral("tech"),     QStringLiteral("fabric")};
  return words;
}

// The user-perceived characters of a text.
QStringList characters(const QString& text) {
  QStringList parts;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  while (finder.toNextBoundary() != -1) {
    parts.append(text.mid(start, finder.position() - start));
    start = finder.position();
  }
  return parts;
}

// A character's kind is its first code point's, as a combining accent belongs to its letter.
char32_t firstCodePoint(const QString& character) { return character.toUcs4().value(0); }

// A highlight of the accent blue that meeting applications draw around the speaking tile.
bool isAccent(int red, int green, int blue) {
  return blue > 150 && blue - red > 25 && blue - green > 15 && red > 40 && red < 200;
}

constexpr float minimumConfidence = 0.4F;
constexpr int minimumAccentPixels = 200;

}  // namespace

bool looksLikeName(const QString& text) {
  const QStringList parts = characters(text);
  if (parts.size() <= 2 || text.contains(u'-')) return false;
  for (const QString& character : parts) {
    const char32_t code = firstCodePoint(character);
    if (QChar::isNumber(code)) return false;
    if (!QChar::isLetter(code) && character != QStringLiteral(" ") && character != QStringLiteral(".")) return false;
  }
  if (!QChar::isUpper(firstCodePoint(parts.first()))) return false;
  const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
  if (words.isEmpty() || words.size() > 3) return false;
  for (const QString& word : words) {
    if (uiWordTokens().contains(word.toLower())) return false;
  }
  return true;
}

AccentCentroid accentCentroid(const QImage& frame) {
  const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  if (rgba.isNull()) return {};
  int64_t examined = 0;
  int64_t accent = 0;
  int64_t sumX = 0;
  int64_t sumY = 0;
  for (int y = 0; y < rgba.height(); y += 2) {
    const uchar* row = rgba.constScanLine(y);
    for (int x = 0; x < rgba.width(); x += 2) {
      ++examined;
      const uchar* pixel = row + 4 * x;
      if (!isAccent(pixel[0], pixel[1], pixel[2])) continue;
      ++accent;
      sumX += x;
      sumY += y;
    }
  }
  if (accent <= minimumAccentPixels || examined == 0) return {};
  const double meanX = static_cast<double>(sumX) / static_cast<double>(accent);
  const double meanY = static_cast<double>(sumY) / static_cast<double>(accent);
  return AccentCentroid{.cx = static_cast<int>(meanX / rgba.width() * 1000),
                        .cy = static_cast<int>(meanY / rgba.height() * 1000),
                        .pm = static_cast<int>(accent * 1000 / examined)};
}

QList<Tile> tileNameLabels(TextRecognizer& recognizer, const QImage& frame) {
  QList<Tile> tiles;
  for (const RecognizedLine& line : recognizer.recognize(frame)) {
    if (!(line.confidence > minimumConfidence)) continue;
    const QString name = line.text.trimmed();
    if (looksLikeName(name)) tiles.append(Tile{name, line.centreX, line.centreY});
  }
  return tiles;
}

std::optional<FrameSample> analyzeFrame(FrameGrabber& grabber, TextRecognizer* recognizer, double t) {
  const std::optional<QImage> frame = grabber.frameAt(t);
  if (!frame) return std::nullopt;
  QList<Tile> tiles = recognizer != nullptr ? tileNameLabels(*recognizer, *frame) : QList<Tile>();
  const AccentCentroid accent = accentCentroid(*frame);
  if (tiles.isEmpty() && accent.cx < 0) return std::nullopt;
  return FrameSample{.t = t, .activeCx = accent.cx, .activeCy = accent.cy, .accentPm = accent.pm, .tiles = std::move(tiles)};
}

}  // namespace minutari::app
