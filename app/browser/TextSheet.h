#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace minutari::app {

class GrowingTextEdit;

// A small window-modal sheet asking for a text: a title, the field, "Cancel" on the left and the confirm
// button on the right. The field is one line, or, given more than one line, grows from `lines` to
// `maxLines` lines (Shift+Return starts a new one). Return in the field runs the confirm action even while
// the button is disabled; the action answers whether the sheet closes, and a sheet that stays open may say why
// under its field.
class TextSheet : public QDialog {
 public:
  struct Texts {
    QString title;
    QString placeholder;
    QString confirm;
    int width = 320;
    int fieldWidth = 240;
    // The confirm button is disabled while the text, without spaces and tabs at its ends, is empty.
    bool needsText = false;
    int lines = 1;
    int maxLines = 1;
  };
  using Commit = std::function<bool(const QString& text)>;

  TextSheet(QWidget* parent, const Texts& texts, const QString& initial, Commit commit);

  QLabel* title() const { return title_; }
  // The one-line field; none when the field has several lines.
  QLineEdit* field() const { return field_; }
  // The field of several lines; none for a one-line field.
  GrowingTextEdit* lines() const { return lines_; }
  QString text() const;
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* cancelButton() const { return cancel_; }
  // Why the text was not taken, under the field and with it for a screen reader; hidden until said.
  QLabel* refusal() const { return refusal_; }
  void runCommit();
  void refuse(const QString& reason);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Commit commit_;
  QLabel* title_;
  QLineEdit* field_ = nullptr;
  GrowingTextEdit* lines_ = nullptr;
  QWidget* input_ = nullptr;
  QLabel* refusal_ = nullptr;
  QPushButton* cancel_;
  QPushButton* confirm_;
};

// Opens a sheet over `parent`'s window; it deletes itself when closed.
TextSheet* openTextSheet(QWidget* parent, const TextSheet::Texts& texts, const QString& initial,
                         TextSheet::Commit commit);

}  // namespace minutari::app
