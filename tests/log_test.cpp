#include "tests/support/process.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace minutari::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string probe = std::string(MINUTARI_PROBE_DIR) + "/log_probe";

ProcessOutput run_probe(std::vector<std::string> commands, std::optional<std::string> filter,
                        std::optional<std::string> no_colour = "1") {
  commands.insert(commands.begin(), probe);
  return run_process(commands, {{"MINUTARI_LOG", filter}, {"NO_COLOR", no_colour}});
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "info from minutari_core" for each line: the part after the target's colon.
std::vector<std::string> messages_of(const std::string& text) {
  std::vector<std::string> messages;
  for (const auto& line : lines_of(text)) messages.push_back(line.substr(line.find(": ") + 2));
  return messages;
}

TEST(Log, LineHasUtcMicrosecondTimestampPaddedLevelTargetAndMessage) {
  const auto run = run_probe({"init", "emit"}, "trace");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::regex line(
      R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{6}Z (ERROR| WARN| INFO|DEBUG|TRACE) ([a-z_:]+): (\w+) from \2)");
  const auto lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 15u);
  for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, line)) << l;
  EXPECT_THAT(lines[2], HasSubstr("Z  INFO minutari_core: info from minutari_core"));
  EXPECT_THAT(lines[1], HasSubstr("Z  WARN minutari_core: warn"));
  EXPECT_THAT(lines[0], HasSubstr("Z ERROR minutari_core: error"));
}

struct FilterCase {
  std::optional<std::string> filter;
  std::vector<std::string> expected;
};

class LogFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(LogFilter, PassesExactlyTheEnabledEvents) {
  const auto run = run_probe({"init", "emit"}, GetParam().filter);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_THAT(messages_of(run.out), ElementsAreArray(GetParam().expected));
}

const std::vector<std::string> info_everywhere{
    "error from minutari_core",     "warn from minutari_core",     "info from minutari_core",
    "error from minutari_core::db", "warn from minutari_core::db", "info from minutari_core::db",
    "error from other_library",     "warn from other_library",     "info from other_library"};

INSTANTIATE_TEST_SUITE_P(
    Directives, LogFilter,
    ::testing::Values(
        FilterCase{std::nullopt, info_everywhere},
        FilterCase{"not a filter!", info_everywhere},
        FilterCase{"minutari_core[span]=debug", info_everywhere},
        FilterCase{"minutari_core=loud", info_everywhere},
        FilterCase{"off", {}},
        FilterCase{"WARN", {"error from minutari_core", "warn from minutari_core", "error from minutari_core::db",
                            "warn from minutari_core::db", "error from other_library", "warn from other_library"}},
        FilterCase{"minutari_core=debug",
                   {"error from minutari_core", "warn from minutari_core", "info from minutari_core",
                    "debug from minutari_core", "error from minutari_core::db", "warn from minutari_core::db",
                    "info from minutari_core::db", "debug from minutari_core::db"}},
        FilterCase{"error,minutari_core::db=trace",
                   {"error from minutari_core", "error from minutari_core::db", "warn from minutari_core::db",
                    "info from minutari_core::db", "debug from minutari_core::db", "trace from minutari_core::db",
                    "error from other_library"}},
        FilterCase{"minutari_core=info, minutari_core::db=error",
                   {"error from minutari_core", "warn from minutari_core", "info from minutari_core",
                    "error from minutari_core::db"}},
        // A prefix that is not a whole module name does not cover the module.
        FilterCase{"minutari=trace", {}}));

TEST(Log, EventsBeforeSetUpAreDropped) {
  const auto run = run_probe({"emit", "init", "emit"}, std::nullopt);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_THAT(messages_of(run.out), ElementsAreArray(info_everywhere));
  EXPECT_EQ(run.err, "");
}

// Colour only for a terminal, and there unless NO_COLOR says otherwise; a log file or the journal never
// gets escape codes.
TEST(Log, EscapeCodesOnlyOnATerminalWithoutNoColor) {
  struct Case {
    bool terminal;
    std::optional<std::string> no_colour;
    bool coloured;
  };
  for (const auto& [terminal, no_colour, coloured] : {Case{true, std::nullopt, true}, Case{true, "", true},
                                                      Case{true, "1", false}, Case{false, std::nullopt, false},
                                                      Case{false, "", false}, Case{false, "1", false}}) {
    SCOPED_TRACE(std::string(terminal ? "terminal" : "file") + ", NO_COLOR=" + no_colour.value_or("(unset)"));
    const std::vector<std::string> command{probe, "init", "emit"};
    const EnvironmentChanges env{{"MINUTARI_LOG", std::nullopt}, {"NO_COLOR", no_colour}};
    const auto run = terminal ? run_on_terminal(command, env) : run_process(command, env);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("info from minutari_core"));
    EXPECT_EQ(run.out.find("\x1b[") != std::string::npos, coloured) << run.out;
  }
}

TEST(Log, FatalErrorBeforeSetUpReachesStandardError) {
  const auto before = run_probe({"fatal"}, std::nullopt);
  EXPECT_THAT(before.err, HasSubstr("ERROR minutari_core::db: database unusable"));
  EXPECT_EQ(before.out, "");

  const auto after = run_probe({"init", "fatal"}, std::nullopt);
  EXPECT_THAT(after.out, HasSubstr("ERROR minutari_core::db: database unusable"));
  EXPECT_EQ(after.err, "");
}

}  // namespace
}  // namespace minutari::test
