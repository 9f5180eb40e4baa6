#include "app/window_capture/WindowPicker.h"

#include "app/platform/x11/X11WindowList.h"
#include "app/support/DefaultButton.h"
#include "app/support/PoolJob.h"
#include "app/window_capture/WindowCard.h"
#include "app/window_capture/WindowThumbnail.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace minutari::app {

namespace {

constexpr int padding = 24;
constexpr int spacing = 16;
constexpr int minimumCardWidth = 240;

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

WindowPicker::WindowPicker(ThumbnailSource thumbnails, IconSource icon, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      thumbnails_(thumbnails ? std::move(thumbnails) : WindowThumbnail::capture),
      icon_(icon ? std::move(icon) : [](const WindowCandidate& candidate) { return x11WindowIcon(candidate.id); }),
      explanation_(new QLabel(this)),
      scroll_(new QScrollArea(this)),
      decline_(new QPushButton(QStringLiteral("Don't record window"), this)),
      record_(new DefaultButton(QStringLiteral("Record this window"), this)) {
  setWindowTitle(QStringLiteral("Choose a window to record"));
  resize(640, 560);
  setMinimumSize(560, 480);

  auto* heading = new QLabel(QStringLiteral("Choose a window to record"), this);
  QFont large = heading->font();
  large.setPointSizeF(large.pointSizeF() * 1.9);
  large.setBold(true);
  heading->setFont(large);
  explanation_->setTextFormat(Qt::PlainText);
  explanation_->setWordWrap(true);
  explanation_->setForegroundRole(QPalette::PlaceholderText);
  auto* header = new QVBoxLayout;
  header->setContentsMargins(padding, padding, padding, padding);
  header->setSpacing(4);
  header->addWidget(heading);
  header->addWidget(explanation_);

  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The cards take the focus; the area around them is no stop of its own.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  decline_->setAutoDefault(false);
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(padding, 14, padding, 14);
  footer->setSpacing(10);
  footer->addWidget(decline_);
  footer->addStretch(1);
  footer->addWidget(record_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(header);
  layout->addWidget(divider(this));
  layout->addWidget(scroll_, 1);
  layout->addWidget(divider(this));
  layout->addLayout(footer);

  connect(decline_, &QPushButton::clicked, this, &QDialog::reject);
  connect(record_, &QPushButton::clicked, this, [this] {
    if (selection_) pick(*selection_);
  });
}

WindowPicker& WindowPicker::shared() {
  static auto* picker = new WindowPicker;
  return *picker;
}

void WindowPicker::present(const QList<WindowCandidate>& candidates, const QString& appName, Done done) {
  finish(std::nullopt);
  const QString name = appName.isEmpty() ? QStringLiteral("This app") : appName;
  explanation_->setText(name + QStringLiteral(
                                   " has several windows open. Pick the one to capture as video — audio records "
                                   "either way. We'll remember this window's title for next time."));
  fillCards(candidates, candidates.isEmpty() ? QImage() : icon_(candidates.first()), appName);
  select(candidates.isEmpty() ? std::nullopt : std::optional(candidates.first().id));
  waiter_ = std::move(done);
  if (cards_.isEmpty()) {
    decline_->setFocus();
  } else {
    cards_.first()->setFocus();
  }
  // An open popup, the popover that asked for the picker among them, would keep the keyboard to itself.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    if (!popup->close()) break;
  }
  show();
  raise();
  activateWindow();
  loadThumbnails(candidates);
}

void WindowPicker::done(int result) {
  QDialog::done(result);
  // The close button, Esc and "Don't record window" end here; a pick has cleared the waiter before.
  finish(std::nullopt);
}

void WindowPicker::finish(std::optional<WindowCandidate> chosen) {
  if (!waiter_) return;
  Done waiter = std::exchange(waiter_, nullptr);
  hide();
  waiter(std::move(chosen));
}

void WindowPicker::select(std::optional<quint32> id) {
  selection_ = id;
  for (WindowCard* card : cards_) card->setSelected(card->candidate().id == id);
  record_->setEnabled(id.has_value());
}

void WindowPicker::pick(quint32 id) {
  for (WindowCard* card : cards_) {
    if (card->candidate().id == id) {
      finish(card->candidate());
      return;
    }
  }
}

void WindowPicker::fillCards(const QList<WindowCandidate>& candidates, const QImage& icon, const QString& appName) {
  ++generation_;
  cards_.clear();
  auto* grid = new WindowCardList;
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(padding, padding, padding, padding);
  layout->setHorizontalSpacing(spacing);
  layout->setVerticalSpacing(spacing);
  layout->setAlignment(Qt::AlignTop);
  const int available = width() - 2 * padding - scroll_->verticalScrollBar()->sizeHint().width();
  columns_ = std::max(1, (available + spacing) / (minimumCardWidth + spacing));
  for (qsizetype index = 0; index < candidates.size(); ++index) {
    const WindowCandidate& candidate = candidates[index];
    auto* card = new WindowCard(candidate, icon, appName.isEmpty() ? candidate.owner : appName, grid);
    connect(card, &WindowCard::clicked, this, [this](quint32 id) { select(id); });
    connect(card, &WindowCard::doubleClicked, this, &WindowPicker::pick);
    card->installEventFilter(this);
    layout->addWidget(card, static_cast<int>(index / columns_), static_cast<int>(index % columns_));
    cards_.append(card);
  }
  for (int column = 0; column < columns_; ++column) layout->setColumnStretch(column, 1);
  scroll_->setWidget(grid);
  // The cards are read before the buttons below them.
  QWidget* previous = nullptr;
  for (QWidget* next : QList<QWidget*>(cards_.cbegin(), cards_.cend()) + QList<QWidget*>{decline_, record_}) {
    if (previous) setTabOrder(previous, next);
    previous = next;
  }
}

WindowCard* WindowPicker::cardAfter(WindowCard* card, qsizetype steps) const {
  const qsizetype index = std::clamp(cards_.indexOf(card) + steps, qsizetype{0}, cards_.size() - 1);
  return cards_[index];
}

bool WindowPicker::eventFilter(QObject* watched, QEvent* event) {
  auto* card = qobject_cast<WindowCard*>(watched);
  if (!card || !cards_.contains(card)) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn) {
    select(card->candidate().id);
    scroll_->ensureWidgetVisible(card);
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  const auto moveBy = [&](qsizetype steps) {
    cardAfter(card, steps)->setFocus(Qt::OtherFocusReason);
    return true;
  };
  switch (key->key()) {
    case Qt::Key_Left: return moveBy(-1);
    case Qt::Key_Right: return moveBy(1);
    case Qt::Key_Up: return moveBy(-columns_);
    case Qt::Key_Down: return moveBy(columns_);
    case Qt::Key_Home: return moveBy(-cards_.size());
    case Qt::Key_End: return moveBy(cards_.size());
    case Qt::Key_Space:
      pick(card->candidate().id);
      return true;
    default: return false;
  }
}

void WindowPicker::loadThumbnails(const QList<WindowCandidate>& candidates) {
  for (const WindowCandidate& candidate : candidates) {
    runOnPool(
        this, [source = thumbnails_, candidate] { return source(candidate); },
        [this, id = candidate.id, generation = generation_](const std::optional<QImage>& image) {
          if (!image || generation != generation_) return;
          for (WindowCard* card : cards_) {
            if (card->candidate().id == id) card->setThumbnail(*image);
          }
        });
  }
}

}  // namespace minutari::app
