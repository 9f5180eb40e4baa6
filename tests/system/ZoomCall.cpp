#include "tests/system/ZoomCall.h"

#include "tests/system/Conversation.h"

namespace minutari::system_test {

ZoomCall::ZoomCall(const QString& speech) : speech_(speech) {
  connectStreams();
  window_.emplace(QStringLiteral("Zoom Meeting"), 480, 320,
                  QStringList{QStringLiteral("--pid=%1").arg(otherSide_->pid()), QStringLiteral("--animate"), QStringLiteral("--raise")});
}

void ZoomCall::end() {
  otherSide_.reset();
  microphone_.reset();
}

void ZoomCall::reconnect() {
  end();
  connectStreams();
}

std::vector<qint64> ZoomCall::streamPids() const {
  std::vector<qint64> pids;
  for (const auto* stream : {&microphone_, &otherSide_}) {
    if (*stream) pids.push_back((*stream)->pid());
  }
  return pids;
}

void ZoomCall::connectStreams() {
  microphone_.emplace(QStringLiteral("zoom"), QStringList{QStringLiteral("--record")});
  otherSide_.emplace(QStringLiteral("zoom"), conversationStream(), speech_);
}

}  // namespace minutari::system_test
