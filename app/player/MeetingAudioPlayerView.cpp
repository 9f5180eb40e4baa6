#include "app/player/MeetingAudioPlayerView.h"

#include "app/detail/BusySpinner.h"
#include "app/player/MeetingAudioPlayer.h"
#include "app/player/PlayerTimeline.h"
#include "app/player/SeekSlider.h"
#include "app/detail/SpeakerColor.h"
#include "app/player/WaveformView.h"
#include "app/platform/symbols/Symbols.h"
#include "app/support/ChoiceButton.h"
#include "app/support/TabularDigits.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace minutari::app {

namespace {

constexpr int rowHeight = 30;
constexpr int rowGap = 5;
constexpr int labelWidth = 46;
constexpr int pickerWidth = 220;
constexpr int playIcon = 18;
constexpr int playPadding = 8;
constexpr double cornerRadius = 8;
// The slider counts milliseconds; its range never collapses to nothing.
constexpr double minimumRangeSecs = 0.001;

QFont captionFont(const QWidget* widget, qreal scale) {
  QFont font = widget->font();
  font.setPointSizeF(font.pointSizeF() * scale);
  return font;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(captionFont(parent, 0.8));
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

int sliderMs(double secs) { return static_cast<int>(std::clamp(secs * 1000.0, 0.0, 2147483647.0)); }

}  // namespace

MeetingAudioPlayerView::MeetingAudioPlayerView(MeetingAudioPlayer& player, QWidget* parent)
    : QWidget(parent), player_(player), speakerColor_([](const QString& label) { return derivedSpeakerColor(label); }) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(6);

  error_ = new QLabel(this);
  error_->setTextFormat(Qt::PlainText);
  error_->setWordWrap(true);
  error_->setFont(captionFont(this, 0.85));
  QPalette red = error_->palette();
  red.setColor(QPalette::WindowText, QColor(0xEF, 0x44, 0x44));
  error_->setPalette(red);
  column->addWidget(error_);
  column->addWidget(makeTrackRow());

  spinnerRow_ = new QWidget(this);
  spinnerRow_->setFixedHeight(2 * rowHeight + rowGap);
  auto* spinnerLayout = new QHBoxLayout(spinnerRow_);
  spinnerLayout->setContentsMargins(0, 0, 0, 0);
  spinner_ = new BusySpinner(spinnerRow_);
  spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  column->addWidget(spinnerRow_);

  rows_ = new QWidget(this);
  auto* rowsLayout = new QVBoxLayout(rows_);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(rowGap);
  micRow_ = new WaveformView(rows_);
  sysRow_ = new WaveformView(rows_);
  rowsLayout->addWidget(makeWaveformRow(QStringLiteral("Mic"), micRow_));
  rowsLayout->addWidget(makeWaveformRow(QStringLiteral("System"), sysRow_));
  column->addWidget(rows_);
  column->addWidget(makeTransportRow());

  for (auto signal : {&MeetingAudioPlayer::isPlayingChanged, &MeetingAudioPlayer::durationSecsChanged,
                      &MeetingAudioPlayer::positionSecsChanged, &MeetingAudioPlayer::loadErrorChanged,
                      &MeetingAudioPlayer::micWaveformChanged, &MeetingAudioPlayer::sysWaveformChanged,
                      &MeetingAudioPlayer::isLoadingWaveformsChanged, &MeetingAudioPlayer::trackModeChanged})
    connect(&player_, signal, this, &MeetingAudioPlayerView::scheduleRefresh);
  refresh();
}

QWidget* MeetingAudioPlayerView::makeTrackRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* picker = new QWidget(row);
  picker->setAccessibleName(QStringLiteral("Track"));
  picker->setFixedWidth(pickerWidth);
  auto* segments = new QHBoxLayout(picker);
  segments->setContentsMargins(0, 0, 0, 0);
  segments->setSpacing(0);
  tracks_ = new QButtonGroup(this);
  tracks_->setExclusive(true);
  const std::array<QString, 3> labels{QStringLiteral("Mic"), QStringLiteral("System"), QStringLiteral("Both")};
  for (size_t i = 0; i < allAudioTrackModes.size(); ++i) {
    auto* button = new ChoiceButton(labels[i], picker);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tracks_->addButton(button, static_cast<int>(allAudioTrackModes[i]));
    segments->addWidget(button);
  }
  connect(tracks_, &QButtonGroup::idClicked, this,
          [this](int id) { player_.setTrackMode(static_cast<AudioTrackMode>(id)); });
  layout->addWidget(picker);
  layout->addStretch(1);
  return row;
}

QWidget* MeetingAudioPlayerView::makeWaveformRow(const QString& label, WaveformView* view) {
  auto* row = new QWidget(rows_);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* name = secondaryLabel(label, row);
  name->setFixedWidth(labelWidth);
  layout->addWidget(name);
  view->setFixedHeight(rowHeight);
  layout->addWidget(view, 1);
  connect(view, &WaveformView::seekRequested, this, &MeetingAudioPlayerView::seekToFraction);
  return row;
}

QWidget* MeetingAudioPlayerView::makeTransportRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  play_ = new QToolButton(row);
  play_->setAutoRaise(true);
  play_->setIconSize(QSize(playIcon, playIcon));
  play_->setFixedSize(playIcon + 2 * playPadding, playIcon + 2 * playPadding);
  connect(play_, &QToolButton::clicked, &player_, &MeetingAudioPlayer::togglePlayPause);
  layout->addWidget(play_, 0, Qt::AlignVCenter);

  auto* stack = new QVBoxLayout;
  stack->setSpacing(4);
  slider_ = new SeekSlider(row);
  slider_->setAccessibleName(QStringLiteral("Playback position"));
  // Only the user's moves come through here: the redraw sets the value with signals blocked.
  connect(slider_, &QSlider::valueChanged, this, [this](int ms) {
    player_.seekToSecs(ms / 1000.0);
    scheduleRefresh();
  });
  stack->addWidget(slider_);
  auto* times = new QHBoxLayout;
  elapsed_ = secondaryLabel(QString(), row);
  total_ = secondaryLabel(QString(), row);
  const QFont digits = tabularDigitsFont(elapsed_->font());
  elapsed_->setFont(digits);
  total_->setFont(digits);
  times->addWidget(elapsed_);
  times->addStretch(1);
  times->addWidget(total_);
  stack->addLayout(times);
  layout->addLayout(stack, 1);
  return row;
}

void MeetingAudioPlayerView::setSegments(QList<Segment> segments) {
  segments_ = std::move(segments);
  scheduleRefresh();
}

void MeetingAudioPlayerView::setSpeakerColor(SpeakerColor speakerColor) {
  speakerColor_ = std::move(speakerColor);
  scheduleRefresh();
}

void MeetingAudioPlayerView::recolour() { scheduleRefresh(); }

std::optional<QString> MeetingAudioPlayerView::speakerAtFraction(double fraction) const {
  return app::speakerAtFraction(segments_, fraction, player_.durationSecs());
}

double MeetingAudioPlayerView::progressFraction() const {
  return player_.durationSecs() > 0 ? player_.positionSecs() / player_.durationSecs() : 0.0;
}

MeetingAudioPlayerView::WaveformArea MeetingAudioPlayerView::waveformArea() const {
  if (player_.isLoadingWaveforms()) return WaveformArea::loading;
  if (!player_.micWaveform().isEmpty() || !player_.sysWaveform().isEmpty()) return WaveformArea::rows;
  return WaveformArea::none;
}

QAbstractButton* MeetingAudioPlayerView::trackButton(AudioTrackMode mode) const {
  return tracks_->button(static_cast<int>(mode));
}

void MeetingAudioPlayerView::scheduleRefresh() {
  if (std::exchange(refreshQueued_, true)) return;
  QTimer::singleShot(0, this, [this] {
    refreshQueued_ = false;
    refresh();
  });
}

void MeetingAudioPlayerView::refresh() {
  const auto& error = player_.loadError();
  error_->setVisible(error.has_value());
  error_->setText(error.value_or(QString()));
  trackButton(player_.trackMode())->setChecked(true);

  const WaveformArea area = waveformArea();
  spinnerRow_->setVisible(area == WaveformArea::loading);
  rows_->setVisible(area == WaveformArea::rows);
  const QColor me = speakerColor_(QStringLiteral("Me"));
  const TrackExtents extents = player_.waveformExtents();
  micRow_->setLook({player_.micWaveform(), progressFraction(), [me](double) { return me; }, 3, 2, {}, extents.mic});
  sysRow_->setLook({player_.sysWaveform(), progressFraction(),
                    [this](double fraction) { return systemColorAt(fraction); }, 3, 2, {}, extents.sys});

  const QColor ink = palette().color(QPalette::WindowText);
  const bool playing = player_.isPlaying();
  play_->setIcon(playing ? symbols::themed(QStringLiteral("media-playback-pause"), QStringLiteral("pause.fill"), ink)
                         : symbols::themed(QStringLiteral("media-playback-start"), QStringLiteral("play.fill"), ink));
  play_->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
  play_->setAccessibleName(play_->toolTip());
  {
    const QSignalBlocker quiet(slider_);
    slider_->setRange(0, sliderMs(std::max(player_.durationSecs(), minimumRangeSecs)));
    slider_->setValue(sliderMs(player_.positionSecs()));
  }
  elapsed_->setText(formatPlayerTime(player_.positionSecs()));
  total_->setText(formatPlayerTime(player_.durationSecs()));
}

void MeetingAudioPlayerView::seekToFraction(double fraction) {
  player_.seekToSecs(fraction * player_.durationSecs());
  scheduleRefresh();
}

QColor MeetingAudioPlayerView::systemColorAt(double fraction) const {
  const auto speaker = speakerAtFraction(fraction);
  return speaker ? speakerColor_(*speaker) : palette().color(QPalette::PlaceholderText);
}

void MeetingAudioPlayerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  painter.fillPath(shape, palette().color(QPalette::Window));
}

}  // namespace minutari::app
