#include "app/support/MenuText.h"

namespace minutari::app {

QString withoutMnemonic(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace minutari::app
