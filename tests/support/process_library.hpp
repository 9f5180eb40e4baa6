#pragma once

#include "core/db/db.hpp"
#include "tests/support/env.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace minutari::test {

// The library every case of a program shares: the process opens its database once and keeps it, so for
// the scope XDG_DATA_HOME points into one folder that lasts as long as the process, where the first case
// opened it and each later one finds it. The meetings a scope adds are removed at its end, with everything
// stored for them, so each case finds the library as the one before it found it.
class ProcessLibrary {
 public:
  ProcessLibrary();
  ~ProcessLibrary();
  ProcessLibrary(const ProcessLibrary&) = delete;
  ProcessLibrary& operator=(const ProcessLibrary&) = delete;

  // The process's database; throws when it cannot be opened.
  db::Db& database() const;
  // Db::insert_meeting, for the scope.
  Status add_meeting(std::string_view id, int64_t started_at, std::string_view mic_path, std::string_view sys_path);

 private:
  ScopedEnv xdg_;
  std::vector<std::string> added_;
};

}  // namespace minutari::test
