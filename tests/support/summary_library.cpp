#include "tests/support/summary_library.hpp"

#include "core/settings.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace minutari::test {

SummaryLibrary::SummaryLibrary() {
  const auto chosen = settings::update([&](settings::Settings& s) {
    s.summary_backend = settings::SummaryBackend::local_server;
    s.local_server_url = server.base_url() + "/v1";
    s.local_server_model = "test-model";
  });
  EXPECT_TRUE(chosen) << chosen.error().text();
}

void SummaryLibrary::reply(const std::string& content) {
  server.answer({.status = 200, .body = ChatServer::completion(content)});
}

void SummaryLibrary::add_meeting(const std::string& id, const std::vector<Turn>& turns) {
  const auto mic = home.audio_dir() / (id + ".mic.opus");
  const auto sys = home.audio_dir() / (id + ".sys.opus");
  write_file(mic, "mic");
  write_file(sys, "sys");
  auto& db = database();
  ASSERT_TRUE(db.insert_meeting(id, started_at, mic.string(), sys.string(), db::meeting_status::done));
  int64_t start = 0;
  for (const auto& turn : turns) {
    const auto speaker = turn.speaker ? std::optional<std::string_view>(*turn.speaker) : std::nullopt;
    ASSERT_TRUE(db.insert_segment(id, start, start + 2000, speaker, turn.text));
    start += 2000;
  }
}

}  // namespace minutari::test
