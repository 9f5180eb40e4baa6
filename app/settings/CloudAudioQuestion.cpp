#include "app/settings/CloudAudioQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace minutari::app {

QMessageBox* askBeforeSendingAudio(QWidget* parent, const QString& service, std::function<void()> agreed) {
  auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Transcribe with %1?").arg(service),
                                   QStringLiteral("Recordings will be sent to %1 for transcription.").arg(service),
                                   QMessageBox::NoButton, parent);
  question->setTextFormat(Qt::PlainText);
  QPushButton* send = question->addButton(QStringLiteral("Use %1").arg(service), QMessageBox::AcceptRole);
  QPushButton* cancel = question->addButton(QMessageBox::Cancel);
  question->setDefaultButton(cancel);
  question->setEscapeButton(cancel);
  question->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(question, &QMessageBox::buttonClicked, question,
                   [send, agreed = std::move(agreed)](QAbstractButton* clicked) {
                     if (clicked == send) agreed();
                   });
  question->open();
  return question;
}

}  // namespace minutari::app
