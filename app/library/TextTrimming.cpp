#include "app/library/TextTrimming.h"

namespace minutari::app {

namespace {

template <class IsTrimmed>
QString trimEnds(const QString& text, IsTrimmed isTrimmed) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isTrimmed(text[begin])) ++begin;
  while (end > begin && isTrimmed(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

}  // namespace

QString trimSpacesAndTabs(const QString& text) {
  return trimEnds(text, [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

QString trimBlanks(const QString& text) {
  return trimEnds(text, [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; });
}

}  // namespace minutari::app
