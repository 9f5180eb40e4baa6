// Saves settings with a long prompt in a process whose files may grow to only a few hundred bytes, so the
// save fails partway through writing. Prints the save's error; exits 0 when the save failed as it should.
#include "core/settings.hpp"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <string>

int main() {
  // The write must fail with an error the save sees, not end the process.
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit small{.rlim_cur = 400, .rlim_max = 400};
  if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 2;
  auto saved = minutari::settings::update([](minutari::settings::Settings& s) { s.summary_prompt = std::string(4096, 'p'); });
  if (saved) return 1;
  std::printf("%s\n", saved.error().text().c_str());
  return 0;
}
