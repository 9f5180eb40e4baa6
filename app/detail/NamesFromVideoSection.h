#pragma once

#include "app/library/LibraryTypes.h"
#include "app/shell/CoalescedRefresh.h"

#include <QWidget>

class QVBoxLayout;

namespace minutari::app {

class LibraryModel;

// The distinct labels of the segments that begin with "Speaker " exactly, in plain text order (so
// "Speaker 10" before "Speaker 2").
QStringList placeholderLabels(const QList<Segment>& segments);

// "Assign from names on screen": each placeholder speaker of the selected meeting with a menu of the
// names read off its meeting window; nothing while either list is empty.
class NamesFromVideoSection : public QWidget {
  Q_OBJECT

 public:
  explicit NamesFromVideoSection(LibraryModel& model, QWidget* parent = nullptr);

 private:
  void refresh();
  QWidget* makeRow(const QString& meetingID, const QString& label);

  LibraryModel& model_;
  QVBoxLayout* rows_;
  CoalescedRefresh coalesced_{this, [this] { refresh(); }};
};

}  // namespace minutari::app
