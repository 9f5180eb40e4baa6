#pragma once

#include "app/bridge/CoreRecords.h"
#include "app/detection/NotificationHandler.h"
#include "app/shell/ControllerState.h"

#include <cstdint>

namespace minutari::app {

// Whether the desktop lets the application post the notifications it prompts with.
using NotificationPermission = NotificationHandler::AuthorizationStatus;

// The library's disk use as the core counts it; all zero until the popover first asks.
struct DiskUsage {
  int64_t audioBytes = 0;
  int64_t videoBytes = 0;
  int64_t dbBytes = 0;
  int64_t callCount = 0;
  bool operator==(const DiskUsage&) const = default;
};
DiskUsage readDiskUsage();

// Everything the popover shows, read at one moment.
struct PopoverState {
  ControllerState controller;
  NotificationPermission permission = NotificationPermission::authorized;
  CoreSettings settings;
  DiskUsage disk;
};

}  // namespace minutari::app
