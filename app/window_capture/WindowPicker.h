#pragma once

#include "app/window_capture/WindowCandidate.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace minutari::app {

class WindowCard;

// Lets the user choose which window to record: a floating panel with a card per candidate window. The
// caller's completion gets the chosen window, or none when the user declines or closes the panel.
// By keyboard: it takes the focus when it opens, on the selected card; the focus selects the card it is on,
// arrows and Tab move it, Return records the selected window as the default button does, Space the focused
// card's, and Esc declines.
class WindowPicker : public QDialog {
  Q_OBJECT

 public:
  using Done = std::function<void(std::optional<WindowCandidate>)>;
  // Takes a window's still picture; runs off the GUI thread.
  using ThumbnailSource = std::function<std::optional<QImage>(const WindowCandidate&)>;
  // The application icon shown on every card.
  using IconSource = std::function<QImage(const WindowCandidate&)>;

  explicit WindowPicker(ThumbnailSource thumbnails = {}, IconSource icon = {}, QWidget* parent = nullptr);

  static WindowPicker& shared();

  // Shows the candidates; an earlier caller still waiting gets none first. `appName` empty means "This app".
  void present(const QList<WindowCandidate>& candidates, const QString& appName, Done done);

  std::optional<quint32> selection() const { return selection_; }
  QList<WindowCard*> cards() const { return cards_; }
  QLabel* explanation() const { return explanation_; }
  QPushButton* recordButton() const { return record_; }
  QPushButton* declineButton() const { return decline_; }

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void finish(std::optional<WindowCandidate> chosen);
  void select(std::optional<quint32> id);
  void pick(quint32 id);
  void fillCards(const QList<WindowCandidate>& candidates, const QImage& icon, const QString& appName);
  // The card `steps` cards from `card` in reading order, kept within the list.
  WindowCard* cardAfter(WindowCard* card, qsizetype steps) const;
  void loadThumbnails(const QList<WindowCandidate>& candidates);

  ThumbnailSource thumbnails_;
  IconSource icon_;
  Done waiter_;
  QList<WindowCard*> cards_;
  std::optional<quint32> selection_;
  int columns_ = 1;
  quint64 generation_ = 0;
  QLabel* explanation_;
  QScrollArea* scroll_;
  QPushButton* decline_;
  QPushButton* record_;
};

}  // namespace minutari::app
