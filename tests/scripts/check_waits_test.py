#!/usr/bin/env python3
"""scripts/check_waits.py accepts tests that wait for conditions and rejects each way of waiting for a time."""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
import check_waits  # noqa: E402
from tree_fixture import check_tree  # noqa: E402

PAUSE = "std::this_thread::sleep" + "_for"
SHELL_PAUSE = "sle" + "ep %2"  # in two pieces, so that this file holds no pause itself

# Tests that wait only for conditions, with the two helpers that pause listed as exceptions: the condition wait
# (its pause lies between looks) and a stand-in's work (its callers are listed too).
CLEAN = {
    "tests/support/fixed_waits.txt": (
        "# exceptions\n"
        f"tests/support/wait.hpp\t{PAUSE}(between);\tbetween looks\n"
        f"tests/support/work.hpp\t{PAUSE}(duration);\ta stand-in's work\n"
        "tests/engines/fake.cpp\ttake_time(std::chrono::milliseconds(1));\tthe stand-in's pace\n"),
    "tests/support/wait.hpp": (
        "template <typename Condition>\n"
        "[[nodiscard]] bool wait_until(Condition&& condition,\n"
        "                              std::chrono::milliseconds between = often) {\n"
        "  while (!condition()) {\n"
        f"    {PAUSE}(between);\n"
        "  }\n"
        "  return true;\n"
        "}\n"),
    "tests/support/work.hpp": f"inline void take_time(std::chrono::milliseconds duration) {{ {PAUSE}(duration); }}\n",
    "tests/engines/fake.cpp": "void answer() {\n  take_time(std::chrono::milliseconds(1));\n}\n",
    "tests/app/prompt_test.cpp": (
        "#include <QTimer>\n"
        "TEST(Prompt, Answers) {\n"
        "  QSignalSpy answered(&prompt, &Prompt::answered);\n"
        "  ASSERT_TRUE(answered.wait(5000));\n"
        "  ASSERT_TRUE(wait_until([&] { return prompt.done(); }));\n"
        "  QTimer::singleShot(0, &prompt, [&] { prompt.close(); });\n"
        "  poll->start(10);\n"
        "  released_.wait(lock, [this] { return !held_; });\n"
        "  EXPECT_TRUE(arrived.wait_for(lock, 20s, [&] { return started == 2; }));\n"
        "  if (hold.valid()) hold.wait_for(std::chrono::seconds(30));\n"
        "  for (const auto& [secs, clock] : cases) EXPECT_EQ(formatClock(secs), clock);\n"
        "}\n"),
    "tests/scripts/run.sh": "until ready; do wait_for_it; done\n",
}


def problems(changes):
    return check_tree(check_waits.check, {**CLEAN, **changes})


def with_line(line, path="tests/app/prompt_test.cpp"):
    """The clean test file with `line` added as its second line, where the check must find it."""
    text = CLEAN[path].split("\n", 1)
    return {path: f"{text[0]}\n{line}\n{text[1]}"}


class CheckWaits(unittest.TestCase):
    def test_tests_that_wait_for_conditions_pass(self):
        self.assertEqual(problems({}), [])

    def test_each_wait_for_a_time_is_reported_where_it_is_written(self):
        cases = [
            ("a sleep", f"  {PAUSE}(std::chrono::milliseconds(50));", "a pause for a time"),
            ("a Qt wait", "  QTest::qWait(700);", "a pause for a time"),
            ("a timer of a written delay", "  QTimer::singleShot(500, &loop, &QEventLoop::quit);",
             "a timer that stands for long enough"),
            ("a timer of a worked-out delay", "  QTimer::singleShot(2 * interval, &loop, &QEventLoop::quit);",
             "a timer that stands for long enough"),
            ("a QTimer started with a variable", "  later.start(interval);", "a timer of a variable delay"),
            ("a condition-variable wait with no condition", "  wake.wait_for(lock, std::chrono::seconds(1));",
             "a condition-variable wait with no condition"),
            ("a spy expected to see nothing", "  EXPECT_FALSE(answered.wait(500));",
             "a wait that is expected to run out"),
            ("a spy negated", "  ASSERT_TRUE(!answered.wait(500));", "a wait that is expected to run out"),
            ("a future expected not to be ready",
             "  EXPECT_EQ(count.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);",
             "a wait that is expected to run out"),
            ("a spy's wait whose outcome is ignored", "  answered.wait(500);", "a wait whose outcome is ignored"),
            ("a loop on a clock", "  while (!done && waited.elapsed() < 60000) {",
             "a loop that watches a clock"),
            ("a loop on the standard clock", "  while (std::chrono::steady_clock::now() < deadline) {",
             "a loop that watches a clock"),
            ("a condition that never holds", "  waitFor([] { return false; }, 200);", "a condition that never holds"),
            ("a pausing helper called from a test", "  take_time(std::chrono::seconds(2));",
             "take_time pauses for a time"),
            ("a condition on a timer", "  ASSERT_TRUE(waitFor([&] { return since.elapsed() > 300; }));",
             "a wait until a clock reads a time"),
            ("a condition on a count of seconds", "  ASSERT_TRUE(wait_until([&] { return server_seconds() >= at + 2; }));",
             "a wait until a clock reads a time"),
            ("a condition on the standard clock",
             "  ASSERT_TRUE(wait_until([&] { return std::chrono::steady_clock::now() >= later; }));",
             "a wait until a clock reads a time"),
            ("a shell's sleep in a command a test runs",
             f'  stopper.start("/bin/sh", {{"-c", QStringLiteral("kill -STOP %1; {SHELL_PAUSE}").arg(pid).arg(5)}});',
             "a shell's pause for a time"),
        ]
        for name, line, reason in cases:
            with self.subTest(name):
                found = problems(with_line(line))
                self.assertIn(f"tests/app/prompt_test.cpp:2: {line.strip()}: {reason}; "
                              "wait for the condition this stands for", found)

    def test_a_helper_that_holds_a_listed_pause_passes_it_on(self):
        helper = "void letTheCaptureTakeFrames() {\n  QTest::qWait(700);\n}\n"
        listed = CLEAN["tests/support/fixed_waits.txt"] + "tests/app/Capture.h\tQTest::qWait(700);\tframes\n"
        found = problems({"tests/app/Capture.h": helper, "tests/support/fixed_waits.txt": listed,
                          **with_line("  letTheCaptureTakeFrames();")})
        self.assertEqual(found, ["tests/app/prompt_test.cpp:2: letTheCaptureTakeFrames();: letTheCaptureTakeFrames "
                                 "pauses for a time; wait for the condition this stands for"])

    def test_a_clock_in_a_condition_written_over_lines_is_reported_where_it_is_read(self):
        found = problems(with_line("  ASSERT_TRUE(waitUntil(\n      [&] {\n        return seen() &&\n"
                                   "               away.elapsed() >= 3000;\n      },\n      minute));"))
        self.assertEqual(found, ["tests/app/prompt_test.cpp:5: away.elapsed() >= 3000;: a wait until a clock reads a "
                                 "time; wait for the condition this stands for"])

    def test_a_program_run_for_its_process_and_a_clock_outside_a_wait_pass(self):
        found = problems({"tests/app/process_test.cpp": (
            'TEST(Process, Lives) {\n'
            '  child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});\n'
            '  helper.start(QStringLiteral("sleep"), {QStringLiteral("60")});\n'
            "  const double live = sinceLive.elapsed() / 1000.0;\n"
            "  ASSERT_TRUE(wait_until([&] { return wavSeconds(track) >= 2.0; }));\n"
            "}\n")})
        self.assertEqual(found, [])

    def test_a_sleep_in_a_script_is_reported(self):
        found = problems(with_line("sleep 2", "tests/scripts/run.sh"))
        self.assertIn("tests/scripts/run.sh:2: sleep 2: a pause for a time; wait for the condition this stands for",
                      found)

    def test_unused_and_too_many_exceptions_are_reported(self):
        most = check_waits.MOST_EXCEPTIONS
        listed = CLEAN["tests/support/fixed_waits.txt"] + "".join(
            f"tests/x{n}.cpp\tnothing\tunused\n" for n in range(most - 2))
        found = problems({"tests/support/fixed_waits.txt": listed})
        self.assertIn(f"tests/support/fixed_waits.txt: {most + 1} exceptions; at most {most}", found)
        self.assertIn("tests/support/fixed_waits.txt: tests/x0.cpp: no line holds 'nothing'; remove the exception",
                      found)


if __name__ == "__main__":
    unittest.main()
