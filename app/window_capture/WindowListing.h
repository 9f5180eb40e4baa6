#pragma once

#include "app/window_capture/WindowCandidate.h"

#include <QList>

#include <expected>
#include <functional>

namespace minutari::app {

// The identifier of the application that runs a process, none when it cannot be told.
using OwnerIdentifier = std::function<std::optional<QString>(qint64 pid)>;

// The name of the process's executable, the identifier until applications are told apart otherwise.
std::optional<QString> executableNameOf(qint64 pid);

// Pixels per point of the display.
double devicePixelRatio();

// The recordable windows of one application, best first; an error text when there is no display.
std::expected<QList<WindowCandidate>, QString> candidateWindows(const QString& ownerId,
                                                                const OwnerIdentifier& ownerOf = executableNameOf);

// The recordable titled windows of every application, front-most first.
std::expected<QList<WindowCandidate>, QString> allCandidateWindows(const OwnerIdentifier& ownerOf = executableNameOf);

}  // namespace minutari::app
