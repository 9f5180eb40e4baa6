#include "app/support/DateTexts.h"

#include <QLocale>

#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace minutari::app {

QString mediumDateShortTime(const QDateTime& moment) {
  if (!moment.isValid()) return QStringLiteral("Unknown date");
  const std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
  if (!format) return QLocale().toString(moment, QLocale::ShortFormat);
  icu::UnicodeString text;
  format->format(static_cast<UDate>(moment.toMSecsSinceEpoch()), text);
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString minutesAndSeconds(int64_t secs) {
  return QStringLiteral("%1:%2").arg(secs / 60).arg(secs % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace minutari::app
