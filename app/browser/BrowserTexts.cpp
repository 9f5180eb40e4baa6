#include "app/browser/BrowserTexts.h"

#include <QTextBoundaryFinder>

namespace minutari::app::browser {

namespace {

constexpr qsizetype fileNameBytes = 255;

// The longest prefix of `text` that ends on a character boundary and takes at most `bytes` in UTF-8.
QString cutToBytes(const QString& text, qsizetype bytes) {
  if (text.toUtf8().size() <= bytes) return text;
  QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
  qsizetype fits = 0;
  for (qsizetype at = boundaries.toNextBoundary(); at > 0; at = boundaries.toNextBoundary()) {
    if (text.left(at).toUtf8().size() > bytes) break;
    fits = at;
  }
  return text.left(fits);
}

}  // namespace

QString positionText(int64_t ms) {
  const int64_t minutes = ms / 60000;
  const int64_t seconds = ms / 1000 - minutes * 60;
  return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

QString bookmarkCountText(qsizetype count) {
  return QStringLiteral("%1 bookmark%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QColor statusColor(const QString& status, const QPalette& palette) {
  if (status == QLatin1String("done")) return QColor(0x34, 0xA8, 0x53);
  if (status == QLatin1String("failed")) return QColor(0xE0, 0x3E, 0x36);
  if (status == QLatin1String("recording") || status == QLatin1String("preparing")) return QColor(0x25, 0x63, 0xEB);
  if (status == QLatin1String("finalizing") || status == QLatin1String("stopping")) return QColor(0xF5, 0x9E, 0x0B);
  return palette.color(QPalette::PlaceholderText);
}

QString filterEmptyText(const LibraryFilter& filter) {
  if (filter.as<LibraryFilter::Folder>()) return QStringLiteral("No meetings in this folder yet — drag or use the context menu.");
  if (filter.as<LibraryFilter::Tag>()) return QStringLiteral("No meetings carry this tag yet.");
  if (filter.as<LibraryFilter::Speaker>()) return QStringLiteral("No meetings feature this speaker yet.");
  if (filter.as<LibraryFilter::All>()) return QStringLiteral("Start a call in a meeting app and it'll show up here.");
  if (filter.as<LibraryFilter::Unfiled>()) return QStringLiteral("Move meetings here to keep them outside any folder.");
  return {};
}

QString searchScopeText(const LibraryFilter& filter, const QString& bookmarkFolderName) {
  if (filter.as<LibraryFilter::All>()) return {};
  if (filter.as<LibraryFilter::AllBookmarks>()) return QStringLiteral("Searching all bookmarks");
  if (filter.as<LibraryFilter::UnfiledBookmarks>()) return QStringLiteral("Searching unfiled bookmarks");
  if (filter.as<LibraryFilter::BookmarkFolder>()) return QStringLiteral("Searching bookmarks in “%1”").arg(bookmarkFolderName);
  return QStringLiteral("Searching all meetings");
}

QString sanitizedFileName(const QString& title, const QString& extension) {
  QString cleaned = title;
  for (const QChar separator : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')}) {
    cleaned.replace(separator, QLatin1Char('-'));
  }
  cleaned = cleaned.trimmed();
  // A line break or other control character inside the title would make a name file managers show badly.
  for (QChar& c : cleaned) {
    if (c.category() == QChar::Other_Control) c = QLatin1Char('-');
  }
  cleaned = cutToBytes(cleaned, fileNameBytes - extension.toUtf8().size()).trimmed();
  return cleaned.isEmpty() ? QStringLiteral("Recording") : cleaned;
}

QString spokenRow(const QStringList& parts) {
  QStringList spoken;
  for (QString part : parts) {
    for (QChar& c : part) {
      if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    }
    part = part.trimmed();
    if (!part.isEmpty()) spoken.append(part);
  }
  return spoken.join(QStringLiteral(", "));
}

}  // namespace minutari::app::browser
