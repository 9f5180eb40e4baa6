#include "tests/support/http_server.hpp"

#include "tests/support/wait.hpp"

#include <stdexcept>

namespace minutari::test {

void LoopbackServer::start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  if (!wait_until([this] { return server_.is_running(); })) throw std::runtime_error("the loopback server did not start");
}

LoopbackServer::~LoopbackServer() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace minutari::test
