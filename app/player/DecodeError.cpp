#include "app/player/DecodeError.h"

#include <QList>

namespace minutari::app {

namespace {

QString escaped(const QString& text) {
  QString out;
  out.reserve(text.size() + 8);
  for (const char32_t c : text.toUcs4()) {
    switch (c) {
      case U'"':
        out += QStringLiteral("\\\"");
        break;
      case U'\'':
        out += QStringLiteral("\\'");
        break;
      case U'\\':
        out += QStringLiteral("\\\\");
        break;
      case U'\n':
        out += QStringLiteral("\\n");
        break;
      case U'\r':
        out += QStringLiteral("\\r");
        break;
      case U'\t':
        out += QStringLiteral("\\t");
        break;
      case U'\0':
        out += QStringLiteral("\\0");
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += QStringLiteral("\\u{%1}").arg(QString::number(static_cast<uint>(c), 16).toUpper());
        } else {
          out += QString::fromUcs4(&c, 1);
        }
    }
  }
  return out;
}

}  // namespace

QString DecodeError::diagnostic() const {
  return QStringLiteral("DecodeError(message: \"%1\")").arg(escaped(message));
}

}  // namespace minutari::app
