#pragma once

#include "core/db/db.hpp"
#include "tests/support/chat_server.hpp"
#include "tests/support/library_home.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace minutari::test {

// One transcript line: the speaker (none for an unlabelled segment) and the text.
struct Turn {
  std::optional<std::string> speaker;
  std::string text;
};

// A library of the test's own whose summaries come from a model server on a loopback port, chosen in the
// settings as the local model server.
class SummaryLibrary {
 public:
  static constexpr int64_t started_at = 1'700'000'000;

  SummaryLibrary();

  // Every later request is answered with a chat completion carrying `content`.
  void reply(const std::string& content);
  // A done meeting with its two track files in the audio folder ("<id>.mic.opus", "<id>.sys.opus") and a
  // segment per turn, two seconds each.
  void add_meeting(const std::string& id, const std::vector<Turn>& turns);
  db::Db& database() const { return home.database(); }

  LibraryHome home;
  ChatServer server;
};

}  // namespace minutari::test
