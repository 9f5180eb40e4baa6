#include "tests/support/chat_server.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace minutari::test {

std::string ChatServer::Request::header(const std::string& name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

ChatServer::ChatServer() {
  const auto handler = [this](const httplib::Request& request, httplib::Response& response) { respond(request, response); };
  server_.server().Post(".*", handler);
  server_.server().Get(".*", handler);
  server_.start();
}

void ChatServer::answer(Reply reply) {
  std::lock_guard lock(mutex_);
  reply_ = std::move(reply);
}

std::vector<ChatServer::Request> ChatServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::string ChatServer::completion(const std::string& content) {
  return nlohmann::json{{"choices", {{{"message", {{"role", "assistant"}, {"content", content}}}}}}}.dump();
}

void ChatServer::respond(const httplib::Request& request, httplib::Response& response) {
  Reply reply;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back({request.method, request.path, request.headers, request.body});
    reply = reply_;
  }
  if (reply.hang) reply.hang->pass();
  response.status = reply.status;
  if (!reply.location.empty()) response.set_header("Location", reply.location);
  if (reply.generated_bytes == 0) {
    response.set_content(reply.body, "application/json");
    return;
  }
  response.set_content_provider(reply.generated_bytes, "application/json",
                                [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                  const std::string piece(std::min<std::size_t>(length, 1 << 16), offset == 0 ? '[' : ' ');
                                  return sink.write(piece.data(), piece.size());
                                });
}

}  // namespace minutari::test
