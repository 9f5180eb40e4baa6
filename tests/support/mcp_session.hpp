#pragma once

#include "tests/support/temp_dir.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

namespace minutari::test {

// The minutari-mcp server running as a child process with this process's environment, spoken to line by
// line over its standard input and output, as an assistant client does.
class McpSession {
 public:
  explicit McpSession(const std::string& server);
  // Ends a server the test has not finished at once: a test that checks how the server ends calls finish().
  ~McpSession();
  McpSession(const McpSession&) = delete;
  McpSession& operator=(const McpSession&) = delete;

  // Writes one line and reads the next line the server writes back.
  std::string exchange(const std::string& line);
  // A request: its response read back as JSON.
  nlohmann::json request(const std::string& method, const nlohmann::json& params = nlohmann::json::object());
  // The handshake a client makes (initialize, then the initialized notification); the initialize result.
  nlohmann::json initialize(const std::string& revision = "2025-06-18");
  // A tools/call request's result.
  nlohmann::json call(const std::string& tool, const nlohmann::json& arguments = nlohmann::json::object());
  // Writes a line without waiting for an answer.
  void send(const std::string& line);
  // From now on, every line sent must be read, every line waited for and the server's end must come within
  // `limit` of now in all, else the call throws: a server that reads or answers far slower than it should
  // fails a test soon.
  void limit_time(std::chrono::steady_clock::duration limit);
  // The next line the server writes.
  std::string read_line();
  // Until the server has written something not yet read, leaving it unread.
  void wait_for_output();
  // Until the server has handled every line it can: all sent so far, or those up to one whose answer must
  // wait for earlier output to be read.
  void wait_until_input_handled();

  // Closes the server's input and waits for it to end; its exit code. Afterwards `rest()` holds whatever it
  // wrote to standard output after the last line read, and `errors()` its standard error.
  int finish();
  // finish() in two steps, for a test that reads on another thread while this one writes: the input closed,
  // and the end waited for. Either may come first.
  void close_input();
  int wait_for_end();
  // Closes the server's input and waits until the server has read its end and waits for a thread of its own
  // (one writing an answer nobody reads yet): what it writes from then on was decided before the end.
  void close_input_and_wait_until_read();
  // Stops reading what the server writes, as a client that has gone does; its input stays open.
  void close_output();
  // A counter of the server's /proc status in kB ("VmHWM": its peak resident memory so far).
  double status_kb(const std::string& field) const;
  const std::string& rest() const { return rest_; }
  pid_t pid() const { return pid_; }
  std::string errors() const;

 private:
  TempDir folder_;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  std::string rest_;
  int next_id_ = 1;
  std::optional<std::chrono::steady_clock::time_point> deadline_;

  // How long the next wait on the server may last, in milliseconds.
  int wait_ms() const;
  // The system call the server's main thread waits in; none while it runs.
  std::optional<long> main_thread_waits_in() const;
};

}  // namespace minutari::test
