#pragma once

#include "app/detail/DetailPanelSlots.h"
#include "app/library/LibraryTypes.h"
#include "app/shell/CoalescedRefresh.h"

#include <QDialog>

class QLineEdit;
class QVBoxLayout;

namespace minutari::app {

class LibraryModel;

// Up to six of the library's speaker names that the typed text offers for the label `excluding`: those
// containing it, ignoring case, but never the label itself nor exactly what is typed.
QStringList renameSuggestions(const QString& input, const QList<SpeakerCount>& speakers, const QString& excluding);

// The sheet that gives one speaker label of one meeting a new name, with the known names that match what
// is typed. Window-modal over the detail pane; it closes after "Rename", Return or "Cancel".
class SpeakerRenameSheet : public QDialog {
  Q_OBJECT

 public:
  SpeakerRenameSheet(LibraryModel& model, SpeakerRenameTarget target, QWidget* parent = nullptr);

  const SpeakerRenameTarget& target() const { return target_; }
  QLineEdit* field() const { return field_; }
  // The names offered now, in their order.
  QStringList offeredNames() const;
  // Renames when the trimmed name is not empty, and closes in any case.
  void commit();

 private:
  void refreshOffers();

  LibraryModel& model_;
  SpeakerRenameTarget target_;
  QLineEdit* field_;
  QWidget* offers_;
  QVBoxLayout* offerRows_;
  CoalescedRefresh coalescedOffers_{this, [this] { refreshOffers(); }};
};

}  // namespace minutari::app
