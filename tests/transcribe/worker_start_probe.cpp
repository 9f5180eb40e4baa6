// Queues a transcription while the address space has no room for the worker's stack, then again with room,
// printing each outcome, the queue's depth after the refusal and the job's run.
#include "core/log.hpp"
#include "core/settings.hpp"
#include "core/transcribe/state.hpp"
#include "core/transcribe/worker.hpp"
#include "tests/support/wait.hpp"

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace minutari;

rlim_t address_space_in_use() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

void print(const char* label, const Status& outcome) {
  std::printf("%s: %s\n", label, outcome ? "ok" : outcome.error().text().c_str());
  std::fflush(stdout);
}

}  // namespace

int main() {
  // Everything but the thread itself is in place before the address space is narrowed.
  settings::current();
  log::init_logging();
  transcribe::set_jobs({.transcribe = [](const std::string& id) -> Status {
                          std::printf("ran: %s\n", id.c_str());
                          std::fflush(stdout);
                          return {};
                        },
                        .summaries = summarize::services()});

  rlimit normal{};
  getrlimit(RLIMIT_AS, &normal);
  const rlimit narrow{address_space_in_use() + 256 * 1024, normal.rlim_max};
  if (setrlimit(RLIMIT_AS, &narrow) != 0) return 2;
  const auto refused = transcribe::transcribe_meeting("m-1");
  setrlimit(RLIMIT_AS, &normal);
  print("first", refused);
  std::printf("depth: %zu\n", transcribe::QUEUE().depth());

  print("second", transcribe::transcribe_meeting("m-1"));
  return test::wait_until([] { return transcribe::stage() == transcribe::stage_done; }) ? 0 : 1;
}
