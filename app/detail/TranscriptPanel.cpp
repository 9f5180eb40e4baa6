#include "app/detail/TranscriptPanel.h"

#include "app/detail/BusySpinner.h"
#include "app/detail/DetailStyle.h"
#include "app/player/MeetingAudioPlayer.h"
#include "app/detail/SpeakerColor.h"
#include "app/detail/TranscriptTextView.h"
#include "app/library/LibraryModel.h"
#include "app/shell/TranscriptEmptyState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QUuid>
#include <QVBoxLayout>

#include <cmath>

namespace minutari::app {

QStringList meetingSpeakers(const QList<Segment>& segments) {
  QStringList speakers;
  QSet<QString> seen;
  for (const Segment& segment : segments) {
    if (segment.speaker.isEmpty() || seen.contains(segment.speaker)) continue;
    seen.insert(segment.speaker);
    speakers.append(segment.speaker);
  }
  return speakers;
}

QString transcriptColorKey(const QList<Segment>& segments, const QHash<QString, QString>& chosenColors) {
  QStringList entries;
  for (const QString& speaker : meetingSpeakers(segments)) {
    entries.append(speaker + QLatin1Char('=') + chosenColors.value(speaker));
  }
  return entries.join(QLatin1Char('|'));
}

TranscriptPanel::TranscriptPanel(LibraryModel& model, RecordingController& recording, MeetingAudioPlayer& audio,
                                 QWidget* parent)
    : QWidget(parent), model_(model), recording_(recording), audio_(audio), loading_(new QWidget(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* loadingRow = new QHBoxLayout(loading_);
  loadingRow->setContentsMargins(0, 0, 0, 0);
  loadingRow->setSpacing(8);
  loadingRow->addWidget(new BusySpinner(loading_));
  loadingRow->addWidget(DetailStyle::secondaryLabel(QStringLiteral("Loading transcript\u2026"), loading_));
  loadingRow->addStretch();
  column->addWidget(loading_);

  TranscriptTextView::Hooks hooks;
  hooks.speakerColor = [this](const QString& label) {
    return shownSpeakerColor(label, model_.catalog().speakerColors());
  };
  hooks.onSeek = [this](int64_t ms) { audio_.seek(ms); };
  hooks.onSpeakerTap = [this](const QString& speaker) { requestRename(speaker); };
  hooks.onRecolor = [this](const QString& speaker, const QString& hex) {
    model_.catalog().setSpeakerColor(speaker, hex);
  };
  hooks.onResetColor = [this](const QString& speaker) { model_.catalog().clearSpeakerColor(speaker); };
  hooks.bookmarkFolders = [this] { return model_.catalog().allBookmarkFolders(); };
  hooks.lastBookmarkFolderID = [this] { return model_.catalog().lastBookmarkFolderID(); };
  hooks.onAddBookmark = [this](const BookmarkDraft& draft, std::optional<int64_t> folderID) {
    model_.addBookmark(draft, folderID);
  };
  hooks.contentHeight = {[this] { return contentHeight_; }, [this](double height) { setContentHeight(height); }};
  hooks.matchCount = {[this] { return model_.search().transcriptMatchCount(); },
                      [this](int count) { model_.search().setTranscriptMatchCount(count); }};
  hooks.currentMatchIndex = {[this] { return model_.search().transcriptMatchIndex(); },
                             [this](int index) { model_.search().setTranscriptMatchIndex(index); }};
  hooks.pendingScrollSegmentID = {[this] { return model_.search().pendingScrollSegmentID(); },
                                  [this](std::optional<int64_t> id) { model_.search().setPendingScrollSegmentID(id); }};
  text_ = new TranscriptTextView(std::move(hooks), this);
  text_->setFixedHeight(1);
  column->addWidget(text_);
}

void TranscriptPanel::setMeeting(const Meeting& meeting) {
  if (meeting.id == meetingID_ && meeting.status == status_ && meeting.error == error_ && empty_ != nullptr) return;
  meetingID_ = meeting.id;
  status_ = meeting.status;
  error_ = meeting.error;
  delete empty_;
  empty_ = new TranscriptEmptyState(recording_, meeting, this);
  static_cast<QVBoxLayout*>(layout())->insertWidget(1, empty_);
  refresh();
}

void TranscriptPanel::refresh() {
  const bool loading = model_.selected().isLoadingSegments();
  const bool empty = !loading && model_.selected().segments().isEmpty();
  loading_->setVisible(loading);
  if (empty_ != nullptr) empty_->setVisible(empty);
  text_->setVisible(!loading && !empty);
  TranscriptTextView::Inputs inputs;
  inputs.segments = model_.selected().segments();
  inputs.bookmarks = model_.selected().selectedMeetingBookmarks();
  inputs.searchMarks = model_.search().transcriptMarks(meetingID_, inputs.segments);
  inputs.colorKey = transcriptColorKey(inputs.segments, model_.catalog().speakerColors());
  inputs.currentSegmentID =
      model_.selected().segmentID(static_cast<int64_t>(std::trunc(audio_.positionSecs() * 1000.0)));
  inputs.autoScroll = audio_.isPlaying();
  inputs.currentMatchIndex = model_.search().transcriptMatchIndex();
  inputs.pendingScrollSegmentID = model_.search().pendingScrollSegmentID();
  text_->apply(inputs);
}

void TranscriptPanel::setContentHeight(double height) {
  contentHeight_ = height;
  text_->setFixedHeight(height > 1 ? static_cast<int>(std::ceil(height)) : 1);
}

void TranscriptPanel::requestRename(const QString& speaker) {
  Q_EMIT speakerRenameRequested(SpeakerRenameTarget{QUuid::createUuid(), meetingID_, speaker});
}

}  // namespace minutari::app
