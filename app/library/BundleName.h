#pragma once

#include "app/library/LibraryTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace minutari::app {

// The file name proposed when meetings are exported as a bundle: one listed meeting gives its title made
// safe for a file name, anything else "Meetings (<count>).mnut".
QString defaultBundleName(const QStringList& ids, const QList<Meeting>& listed);

}  // namespace minutari::app
