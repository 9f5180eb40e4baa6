#include "app/shell/PopoverState.h"

namespace minutari::app {

DiskUsage readDiskUsage() {
  const ffi::DiskUsageStatsFfi usage = ffi::library_disk_usage();
  return {usage.audio_bytes(), usage.video_bytes(), usage.db_bytes(), usage.call_count()};
}

}  // namespace minutari::app
