#pragma once

#include "core/error.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A blocking HTTP(S) client over libcurl for model downloads and the cloud services. Errors are the
// transfer's own text ("Couldn't connect to server: ..."); callers add the context that names their request.
//
// A request that carries a credential goes only to the host its address names: it is never redirected (a
// redirect comes back as the reply it is), and it goes over HTTPS unless that host is this machine, so a key
// can reach neither another host nor the network in the clear. Other requests follow redirects, but never
// from HTTPS down to plain HTTP.
namespace minutari::http {

struct Header {
  std::string name;
  std::string value;
  // A key or token: the whole request is then held to the rules above.
  bool credential = false;
};

struct Response {
  long status = 0;
  std::string body;
};

// One part of a multipart/form-data body: a text field, or a file sent with its name and content type.
struct FormPart {
  std::string name;
  std::string text;
  std::optional<std::filesystem::path> file;
  std::string content_type;
};

// What a streamed GET learns before its body: the status and the announced length (0 when none).
struct ReplyHead {
  long status = 0;
  uint64_t content_length = 0;
  // The headers that the host the address names sent on the way, its redirects included, in order; nothing
  // that another host sent.
  std::vector<Header> origin_headers;
};

struct ClientOptions {
  // Limit for each whole request: connecting, sending and reading the reply.
  std::chrono::milliseconds timeout{std::chrono::seconds(300)};
  // Buffered replies larger than this are refused before they are held in memory.
  std::size_t max_body_bytes = 64u << 20;
};

class Client {
 public:
  static Result<Client> create(ClientOptions options = {});
  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;
  ~Client();

  Result<Response> get(const std::string& url, const std::vector<Header>& headers = {});
  Result<Response> post(const std::string& url, const std::vector<Header>& headers, std::string_view body);
  Result<Response> post_form(const std::string& url, const std::vector<Header>& headers,
                             const std::vector<FormPart>& parts);

  // Streams a GET's body: `on_head` sees the status and announced length before any body byte and can
  // refuse the reply; `on_chunk` receives the body in pieces of at most `chunk_bytes`. An error returned by
  // either callback ends the transfer and is returned as it is.
  using HeadHandler = std::function<Status(const ReplyHead&)>;
  using ChunkHandler = std::function<Status(std::span<const char>)>;
  Status get_streamed(const std::string& url, const HeadHandler& on_head, const ChunkHandler& on_chunk,
                      std::size_t chunk_bytes = 65536);

 private:
  struct Impl;
  explicit Client(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// "401 Unauthorized"; the code alone when it has no standard reason phrase.
std::string status_line(long status);

}  // namespace minutari::http
