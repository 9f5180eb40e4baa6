#include "app/window_capture/WindowPicker.h"

#include "app/platform/x11/X11WindowList.h"
#include "app/support/DefaultButton.h"
#include "app/support/PoolJob.h"
#include "app/window_capture/WindowCard.h"
#include "app/window_capture/WindowThumbnail.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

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
  fillCards(candidates, candidates.isEmpty() ? QImage() : icon_(candidates.first()));
  select(candidates.isEmpty() ? std::nullopt : std::optional(candidates.first().id));
  waiter_ = std::move(done);
  record_->setFocus();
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

void WindowPicker::fillCards(const QList<WindowCandidate>& candidates, const QImage& icon) {
  ++generation_;
  cards_.clear();
  auto* grid = new QWidget;
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(padding, padding, padding, padding);
  layout->setHorizontalSpacing(spacing);
  layout->setVerticalSpacing(spacing);
  layout->setAlignment(Qt::AlignTop);
  const int available = width() - 2 * padding - scroll_->verticalScrollBar()->sizeHint().width();
  const int columns = std::max(1, (available + spacing) / (minimumCardWidth + spacing));
  for (qsizetype index = 0; index < candidates.size(); ++index) {
    auto* card = new WindowCard(candidates[index], icon, grid);
    connect(card, &WindowCard::clicked, this, [this](quint32 id) { select(id); });
    connect(card, &WindowCard::doubleClicked, this, &WindowPicker::pick);
    layout->addWidget(card, static_cast<int>(index / columns), static_cast<int>(index % columns));
    cards_.append(card);
  }
  for (int column = 0; column < columns; ++column) layout->setColumnStretch(column, 1);
  scroll_->setWidget(grid);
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
