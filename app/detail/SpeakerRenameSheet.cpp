#include "app/detail/SpeakerRenameSheet.h"

#include "app/detail/PanelStyle.h"
#include "app/detail/SpeakerColor.h"
#include "app/library/LibraryModel.h"
#include "app/library/TextTrimming.h"
#include "app/support/DefaultButton.h"
#include "app/support/OneLine.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace minutari::app {

namespace {

constexpr int sheetWidth = 340;
constexpr int contentWidth = 280;
constexpr qsizetype maxOffers = 6;
constexpr int replacesLines = 3;
constexpr int dotSide = 8;

// One offered name: a dot in the speaker's colour and the name; the whole row is the button.
class OfferRow : public QAbstractButton {
 public:
  OfferRow(const QString& name, const QColor& colour, QWidget* parent = nullptr) : QAbstractButton(parent), colour_(colour) {
    setText(name);
    setObjectName(name);
    setFont(styledFont(*this, TextStyle::caption));
    setCursor(Qt::PointingHandCursor);
  }
  QSize sizeHint() const override { return {contentWidth, QFontMetrics(font()).height() + 8}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) painter.fillRect(rect(), secondaryColor(*this).lighter(190));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawEllipse(QRectF(8, (height() - dotSide) / 2.0, dotSide, dotSide));
    painter.setPen(palette().color(QPalette::WindowText));
    // On one line, ending in an ellipsis when the name is longer.
    const QRect room = rect().adjusted(8 + dotSide + 6, 0, -8, 0);
    painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font()).elidedText(onOneLine(text()), Qt::ElideRight, room.width()));
  }

 private:
  QColor colour_;
};

// The list of offers on the secondary colour at 0.08, with rounded corners.
class OfferList : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.08);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
  }
};

}  // namespace

QStringList renameSuggestions(const QString& input, const QList<SpeakerCount>& speakers, const QString& excluding) {
  const QString query = trimBlanks(input).toLower();
  QStringList offered;
  for (const SpeakerCount& speaker : speakers) {
    if (offered.size() == maxOffers) break;
    const QString& name = speaker.speaker;
    const QString lowered = name.toLower();
    if (name == excluding || lowered == query) continue;
    if (query.isEmpty() || lowered.contains(query)) offered.append(name);
  }
  return offered;
}

SpeakerRenameSheet::SpeakerRenameSheet(LibraryModel& model, SpeakerRenameTarget target, QWidget* parent)
    : QDialog(parent), model_(model), target_(std::move(target)) {
  setWindowModality(Qt::WindowModal);
  setWindowTitle(QStringLiteral("Rename speaker"));
  setFixedWidth(sheetWidth);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(20, 20, 20, 20);
  stack->setSpacing(12);
  stack->setSizeConstraint(QLayout::SetFixedSize);
  stack->addWidget(plainLabel(QStringLiteral("Rename speaker"), TextStyle::headline));
  // However long the label, the sheet keeps its size: the sentence ends in an ellipsis after a few lines.
  auto* replaces = new ClampedLabel(replacesLines);
  replaces->setFont(styledFont(*replaces, TextStyle::caption));
  replaces->setTextColor(secondaryColor(*this));
  replaces->setFullText(QStringLiteral("Replaces \"%1\" across this transcript.").arg(target_.oldName));
  replaces->setObjectName(QStringLiteral("replaces"));
  replaces->setFixedWidth(sheetWidth - 40);
  stack->addWidget(replaces);

  field_ = new QLineEdit(target_.oldName);
  field_->setPlaceholderText(QStringLiteral("Name"));
  field_->setAccessibleName(QStringLiteral("New speaker name"));
  field_->setFixedWidth(contentWidth);
  // Later, not at once: a click on an offer changes the text, and the offer must outlive its own click.
  connect(field_, &QLineEdit::textChanged, this, [this] { coalescedOffers_.schedule(); });
  stack->addWidget(field_);

  offers_ = new OfferList;
  offers_->setFixedWidth(contentWidth);
  offerRows_ = new QVBoxLayout(offers_);
  offerRows_->setContentsMargins(0, 0, 0, 0);
  offerRows_->setSpacing(0);
  stack->addWidget(offers_);

  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* rename = new DefaultButton(QStringLiteral("Rename"));
  connect(rename, &QPushButton::clicked, this, &SpeakerRenameSheet::commit);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  buttons->addWidget(rename);
  auto* buttonRow = new QWidget;
  buttonRow->setFixedWidth(contentWidth);
  buttonRow->setLayout(buttons);
  buttons->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(buttonRow, 0, Qt::AlignHCenter);
  refreshOffers();
}

QStringList SpeakerRenameSheet::offeredNames() const {
  return renameSuggestions(field_->text(), model_.catalog().speakers(), target_.oldName);
}

void SpeakerRenameSheet::commit() {
  const QString name = trimBlanks(field_->text());
  if (!name.isEmpty()) model_.renameSpeaker(target_.meetingID, target_.oldName, name);
  accept();
}

void SpeakerRenameSheet::refreshOffers() {
  clearLayout(offerRows_);
  const QStringList names = offeredNames();
  offers_->setVisible(!names.isEmpty());
  for (const QString& name : names) {
    auto* row = new OfferRow(name, shownSpeakerColor(name, model_.catalog().speakerColors()));
    connect(row, &OfferRow::clicked, this, [this, name] { field_->setText(name); });
    offerRows_->addWidget(row);
  }
}

}  // namespace minutari::app
