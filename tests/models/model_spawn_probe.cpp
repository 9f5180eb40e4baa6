// Starts a variant download in a process that may not create threads, and prints what the slot holds.
#include "core/models/whisper_variants.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

using namespace minutari::models;

namespace {

std::string outcome(const minutari::Status& status) { return status ? "started" : status.error().text(); }

}  // namespace

int main() {
  auto& slot = VARIANT_STATES()[2];
  {
    const std::lock_guard guard(slot.mutex);
    slot.code = variant_failed;
    slot.last_error = "an earlier failure";
  }
  // The thread limit binds only without the capabilities root has: run as "nobody" when root.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
    std::perror("drop privileges");
    return 2;
  }
  const rlimit no_threads{0, 0};
  if (setrlimit(RLIMIT_NPROC, &no_threads) != 0) {
    std::perror("setrlimit");
    return 2;
  }
  std::printf("start: %s\n", outcome(start_variant_download(2)).c_str());
  {
    const std::lock_guard guard(slot.mutex);
    std::printf("code: %d\nlast error: %s\n", slot.code, slot.last_error.value_or("").c_str());
  }
  std::printf("start again: %s\n", outcome(start_variant_download(2)).c_str());
  std::fflush(stdout);
  // Exit handlers may need a thread of their own (the sanitizers' leak check does), which this process can't have.
  std::_Exit(0);
}
