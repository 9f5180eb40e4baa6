#include "app/support/OneLine.h"

namespace minutari::app {

QString onOneLine(QString text) {
  for (QChar& c : text) {
    if (c.isSpace()) c = QLatin1Char(' ');
  }
  return text;
}

}  // namespace minutari::app
