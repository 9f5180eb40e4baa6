#include "app/support/MenuText.h"

#include "app/support/OneLine.h"

#include <utility>

namespace minutari::app {

QString shownAsWritten(QString text) {
  return onOneLine(std::move(text)).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace minutari::app
