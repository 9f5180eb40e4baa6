#pragma once

#include "tests/support/gate.hpp"
#include "tests/support/http_server.hpp"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace minutari::test {

// A language-model service on a loopback port: it notes every request and answers each from the script.
class ChatServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;

    std::string header(const std::string& name) const;
    bool has_header(const std::string& name) const { return headers.count(name) > 0; }
  };
  struct Reply {
    int status = 200;
    std::string body;
    // When set, a body of this many bytes is generated while it is sent, in place of `body`.
    uint64_t generated_bytes = 0;
    // When set, the reply waits here first.
    std::shared_ptr<Gate> hang;
    // When set, the reply sends the client here (with a redirect status).
    std::string location;
  };

  ChatServer();

  // "http://127.0.0.1:<port>"
  std::string base_url() const { return server_.base_url(); }
  // Answers every later request.
  void answer(Reply reply);
  std::vector<Request> requests() const;

  // A chat-completions reply carrying `content`.
  static std::string completion(const std::string& content);

 private:
  void respond(const httplib::Request& request, httplib::Response& response);

  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  Reply reply_;
  // Last, so that it stops before the state above goes.
  LoopbackServer server_;
};

}  // namespace minutari::test
