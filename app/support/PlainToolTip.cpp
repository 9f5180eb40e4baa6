#include "app/support/PlainToolTip.h"

#include <QTextDocument>
#include <QWidget>

namespace minutari::app {

void setPlainToolTip(QWidget& widget, const QString& text) {
  widget.setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
  widget.setAccessibleDescription(text);
}

}  // namespace minutari::app
