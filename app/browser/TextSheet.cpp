#include "app/browser/TextSheet.h"

#include "app/browser/GrowingTextEdit.h"
#include "app/library/TextTrimming.h"
#include "app/support/DefaultButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace minutari::app {

TextSheet::TextSheet(QWidget* parent, const Texts& texts, const QString& initial, Commit commit)
    : QDialog(parent), commit_(std::move(commit)) {
  setWindowModality(Qt::WindowModal);
  setWindowTitle(texts.title);
  setFixedWidth(texts.width);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);
  title_ = new QLabel(texts.title, this);
  title_->setTextFormat(Qt::PlainText);
  QFont headline = title_->font();
  headline.setBold(true);
  title_->setFont(headline);
  column->addWidget(title_, 0, Qt::AlignHCenter);
  if (texts.maxLines > 1) {
    lines_ = new GrowingTextEdit(texts.lines, texts.maxLines, this);
    lines_->setPlainText(initial);
    lines_->setPlaceholderText(texts.placeholder);
    lines_->setOnSubmit([this] { runCommit(); });
    input_ = lines_;
  } else {
    field_ = new QLineEdit(initial, this);
    field_->setPlaceholderText(texts.placeholder);
    input_ = field_;
  }
  input_->setFixedWidth(texts.fieldWidth);
  // A placeholder is gone once the field holds text; the name stays for a screen reader.
  input_->setAccessibleName(texts.placeholder.isEmpty() ? texts.title : texts.placeholder);
  column->addWidget(input_, 0, Qt::AlignHCenter);
  refusal_ = new QLabel(this);
  refusal_->setTextFormat(Qt::PlainText);
  refusal_->setWordWrap(true);
  refusal_->setFixedWidth(texts.fieldWidth);
  refusal_->setForegroundRole(QPalette::PlaceholderText);
  refusal_->hide();
  column->addWidget(refusal_, 0, Qt::AlignHCenter);
  auto* buttons = new QHBoxLayout;
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setAutoDefault(false);
  confirm_ = new DefaultButton(texts.confirm, this);
  confirm_->setAutoDefault(false);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  buttons->addWidget(confirm_);
  column->addLayout(buttons);

  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm_, &QPushButton::clicked, this, &TextSheet::runCommit);
  if (texts.needsText) {
    auto enable = [this] { confirm_->setEnabled(!trimSpacesAndTabs(text()).isEmpty()); };
    if (field_) connect(field_, &QLineEdit::textChanged, this, enable);
    if (lines_) connect(lines_, &QPlainTextEdit::textChanged, this, enable);
    enable();
  }
}

QString TextSheet::text() const { return field_ ? field_->text() : lines_->toPlainText(); }

void TextSheet::runCommit() {
  if (commit_(text())) accept();
}

void TextSheet::refuse(const QString& reason) {
  refusal_->setText(reason);
  // Held to the field's width, the reason is measured by the layout at the sheet's wider width, on too few lines:
  // the lines it takes at its own width are the least it gets, and the sheet grows to hold them.
  refusal_->setMinimumHeight(reason.isEmpty() ? 0 : refusal_->heightForWidth(refusal_->width()));
  refusal_->setVisible(!reason.isEmpty());
  input_->setAccessibleDescription(reason);
}

void TextSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    runCommit();
    return;
  }
  QDialog::keyPressEvent(event);
}

TextSheet* openTextSheet(QWidget* parent, const TextSheet::Texts& texts, const QString& initial,
                         TextSheet::Commit commit) {
  auto* sheet = new TextSheet(parent ? parent->window() : nullptr, texts, initial, std::move(commit));
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->open();
  return sheet;
}

}  // namespace minutari::app
