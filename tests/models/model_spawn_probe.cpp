// Starts model downloads in a process that may not create threads, and prints what their slots hold.
#include "core/models/local_models.hpp"
#include "core/models/whisper_variants.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace minutari::models;

namespace {

std::string outcome(const minutari::Status& status) { return status ? "started" : status.error().text(); }

}  // namespace

int main() {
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
  std::printf("whisper start: %s\n", outcome(start_variant_download(2)).c_str());
  std::printf("code: %d\nlast error: %s\n", variant_status(2), variant_last_error(2).c_str());
  std::printf("whisper start again: %s\n", outcome(start_variant_download(2)).c_str());
  std::printf("local start: %s\n", outcome(local_llm::start_variant_download(2)).c_str());
  std::printf("code: %d\nlast error: %s\n", local_llm::variant_status(2), local_llm::variant_last_error(2).c_str());
  std::fflush(stdout);
  // Exit handlers may need a thread of their own (the sanitizers' leak check does), which this process can't have.
  std::_Exit(0);
}
