#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace minutari::app {

class MeetingAudioPlayer;
class UserDefaults;
class VideoPopoutWindowController;
class VideoView;

// The meeting video at the top of the detail: inline, or a placeholder while it plays in the pop-out
// window, with a round button in the corner that moves it between the two. It shows itself only while the
// loaded meeting has a video. The one pop-out window is made at the first pop-out and reused after.
class MeetingVideoBlock : public QWidget {
  Q_OBJECT

 public:
  static constexpr int videoHeight = 260;
  static constexpr int placeholderHeight = 64;

  MeetingVideoBlock(MeetingAudioPlayer& player, UserDefaults& defaults, QWidget* parent = nullptr);
  ~MeetingVideoBlock() override;

  void togglePopout();
  // Closes the pop-out window, if there is one; the detail does so before it shows another meeting.
  void closePopout();

  VideoPopoutWindowController* popout() const { return popout_.get(); }
  QToolButton* popoutButton() const { return button_; }
  VideoView* inlineView() const { return view_; }
  QWidget* placeholder() const { return placeholder_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  void placeButton();

  MeetingAudioPlayer& player_;
  UserDefaults& defaults_;
  VideoView* view_;
  QWidget* placeholder_;
  QToolButton* button_;
  std::unique_ptr<VideoPopoutWindowController> popout_;
};

}  // namespace minutari::app
