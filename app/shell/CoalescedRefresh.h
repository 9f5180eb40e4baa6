#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <initializer_list>

namespace minutari::app {

// Runs `refresh` once on the next turn of the event loop however often it is scheduled before then, so a
// view follows a burst of published changes with one redraw.
class CoalescedRefresh {
 public:
  CoalescedRefresh(QObject* owner, std::function<void()> refresh) : owner_(owner), refresh_(std::move(refresh)) {}

  void schedule() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, owner_, [this] {
      pending_ = false;
      refresh_();
    });
  }

  // Schedules the refresh whenever one of `changes` of `sender` fires, while the owner lives.
  template <class Sender>
  void follow(const Sender& sender, std::initializer_list<void (Sender::*)()> changes) {
    for (auto changed : changes) QObject::connect(&sender, changed, owner_, [this] { schedule(); });
  }

 private:
  QObject* owner_;
  std::function<void()> refresh_;
  bool pending_ = false;
};

}  // namespace minutari::app
