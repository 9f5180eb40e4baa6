#pragma once

#include "app/player/AudioTrackMode.h"
#include "app/library/LibraryTypes.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QSlider;
class QToolButton;

namespace minutari::app {

class BusySpinner;
class MeetingAudioPlayer;
class WaveformView;

// The detail's transport bar: the player's load error, the choice of audible track, the microphone and
// system waveforms (the system one coloured by who speaks when), play/pause, a position slider and the
// elapsed and total times. It keeps no state of its own: everything comes from the player, the meeting's
// segments and the host's speaker colours, and is redrawn on each change the player publishes.
class MeetingAudioPlayerView : public QWidget {
  Q_OBJECT

 public:
  using SpeakerColor = std::function<QColor(const QString& label)>;

  enum class WaveformArea { none, loading, rows };

  MeetingAudioPlayerView(MeetingAudioPlayer& player, QWidget* parent = nullptr);

  void setSegments(QList<Segment> segments);
  void setSpeakerColor(SpeakerColor speakerColor);
  // The colours `speakerColor` answers changed: the waveforms are drawn again, also while paused.
  void recolour();

  // The speaker whose segment covers the moment at `fraction` of the meeting; none without one.
  std::optional<QString> speakerAtFraction(double fraction) const;
  double progressFraction() const;

  WaveformArea waveformArea() const;
  QLabel* errorLabel() const { return error_; }
  QAbstractButton* trackButton(AudioTrackMode mode) const;
  WaveformView* micRow() const { return micRow_; }
  WaveformView* sysRow() const { return sysRow_; }
  QToolButton* playButton() const { return play_; }
  QSlider* slider() const { return slider_; }
  QLabel* elapsedLabel() const { return elapsed_; }
  QLabel* totalLabel() const { return total_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* makeTrackRow();
  QWidget* makeWaveformRow(const QString& label, WaveformView* view);
  QWidget* makeTransportRow();
  void scheduleRefresh();
  void refresh();
  void seekToFraction(double fraction);
  QColor systemColorAt(double fraction) const;

  MeetingAudioPlayer& player_;
  QList<Segment> segments_;
  SpeakerColor speakerColor_;
  bool refreshQueued_ = false;
  QLabel* error_ = nullptr;
  QButtonGroup* tracks_ = nullptr;
  QWidget* spinnerRow_ = nullptr;
  BusySpinner* spinner_ = nullptr;
  QWidget* rows_ = nullptr;
  WaveformView* micRow_ = nullptr;
  WaveformView* sysRow_ = nullptr;
  QToolButton* play_ = nullptr;
  QSlider* slider_ = nullptr;
  QLabel* elapsed_ = nullptr;
  QLabel* total_ = nullptr;
};

}  // namespace minutari::app
