#include "tests/support/own_process.hpp"

#include "tests/support/process.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace minutari::test {

bool in_process_of_its_own() {
  const auto& program = *::testing::UnitTest::GetInstance();
  if (program.test_to_run_count() == 1 && GTEST_FLAG_GET(repeat) == 1) return true;

  const auto& running = *program.current_test_info();
  const std::string name = std::string(running.test_suite_name()) + "." + running.name();
  // The run of one case writes no report of its own over this program's.
  const auto alone = run_process({std::filesystem::read_symlink("/proc/self/exe").string(),
                                  "--gtest_filter=" + name, "--gtest_repeat=1"},
                                 {{"GTEST_OUTPUT", std::nullopt}});
  EXPECT_EQ(alone.exit_code, 0) << name << " failed in a process of its own:\n" << alone.out << alone.err;
  return false;
}

}  // namespace minutari::test
