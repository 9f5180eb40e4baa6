#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

namespace minutari::test {

// Answers with `answer` the message box that the next turn of the event loop finds open (the one a call about
// to be made shows modally), and puts what it said, its text and its informative text, into `asked`; `asked`
// stays as it is when no box is open then.
inline void answerNextMessageBox(QString& asked, QMessageBox::StandardButton answer) {
  QTimer::singleShot(0, [&asked, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    asked = box->text() + QLatin1Char(' ') + box->informativeText();
    box->button(answer)->click();
  });
}

}  // namespace minutari::test
