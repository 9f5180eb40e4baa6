#pragma once

#include "app/detection/ProcessIdentities.h"
#include "app/window_capture/WindowCandidate.h"

#include <QList>

#include <expected>
#include <functional>

namespace minutari::app {

// The identifier of the application that runs a process, none when it cannot be told.
using OwnerIdentifier = std::function<std::optional<QString>(qint64 pid)>;

// Pixels per point of the display.
double devicePixelRatio();

// The recordable windows of one application, best first; an error text when there is no display.
std::expected<QList<WindowCandidate>, QString> candidateWindows(const QString& ownerID,
                                                                const OwnerIdentifier& ownerOf = windowOwnerOf);

// The recordable titled windows of every application, front-most first.
std::expected<QList<WindowCandidate>, QString> allCandidateWindows(const OwnerIdentifier& ownerOf = windowOwnerOf);

}  // namespace minutari::app
