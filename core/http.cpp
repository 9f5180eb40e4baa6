#include "core/http.hpp"

#include "core/text.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>

namespace minutari::http {
namespace {

std::once_flag curl_initialised;

struct HeaderList {
  curl_slist* list = nullptr;
  explicit HeaderList(const std::vector<Header>& headers) {
    for (const auto& header : headers) list = curl_slist_append(list, (header.name + ": " + header.value).c_str());
  }
  ~HeaderList() { curl_slist_free_all(list); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
};

// A header whose name or value holds a line break or another control character would let the text smuggle
// further headers into the request: refuse it before anything is sent. The value stays out of the error, as it
// may be a key.
Status check_headers(const std::vector<Header>& headers) {
  const auto is_control = [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f; };
  for (const auto& header : headers) {
    if (std::ranges::any_of(header.name, is_control) || std::ranges::any_of(header.value, is_control)) {
      return fail("invalid value for header " + text::valid_utf8(header.name));
    }
  }
  return {};
}

// Scheme, host and port of an address, as libcurl reads it.
struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;
};

std::optional<Origin> origin_of(const char* url) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return std::nullopt;
  std::optional<Origin> origin;
  if (curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK) {
    const auto part = [&](CURLUPart which, unsigned int flags) -> std::optional<std::string> {
      char* text = nullptr;
      if (curl_url_get(parsed, which, &text, flags) != CURLUE_OK) return std::nullopt;
      std::string value = text;
      curl_free(text);
      return value;
    };
    auto scheme = part(CURLUPART_SCHEME, 0);
    auto host = part(CURLUPART_HOST, 0);
    auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (scheme && host && port) origin = Origin{text::to_lower(*scheme), text::to_lower(*host), *port};
  }
  curl_url_cleanup(parsed);
  return origin;
}

bool is_loopback(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr address{};
  return inet_pton(AF_INET, std::string(host).c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

bool carries_credential(const std::vector<Header>& headers) {
  return std::ranges::any_of(headers, &Header::credential);
}

// A credential travels only over HTTPS, or to this machine, where a local model server listens over plain HTTP.
Status check_credential_destination(const std::string& url, const std::vector<Header>& headers) {
  if (!carries_credential(headers)) return {};
  const auto origin = origin_of(url.c_str());
  if (!origin) return fail("invalid address for a request that carries a key");
  if (origin->scheme == "https" || (origin->scheme == "http" && is_loopback(origin->host))) return {};
  return fail("a key is sent only over HTTPS, not over " + origin->scheme + " to " + origin->host);
}

struct Mime {
  curl_mime* mime;
  explicit Mime(CURL* curl) : mime(curl_mime_init(curl)) {}
  ~Mime() { curl_mime_free(mime); }
  Mime(const Mime&) = delete;
  Mime& operator=(const Mime&) = delete;
};

// Receives a buffered reply, refusing one larger than the limit.
struct BufferSink {
  std::string body;
  std::size_t limit;
  std::optional<Error> error;

  static size_t write(char* data, size_t size, size_t count, void* self) {
    auto& sink = *static_cast<BufferSink*>(self);
    const size_t bytes = size * count;
    if (sink.body.size() + bytes > sink.limit) {
      sink.error = Error("response body exceeds " + std::to_string(sink.limit) + " bytes");
      return 0;
    }
    sink.body.append(data, bytes);
    return bytes;
  }
};

// Hands a streamed reply to the caller's callbacks.
struct StreamSink {
  CURL* curl;
  const Client::HeadHandler& on_head;
  const Client::ChunkHandler& on_chunk;
  std::size_t chunk_bytes;
  std::optional<Origin> origin;
  bool head_seen = false;
  // Whether the response whose headers are arriving comes from `origin`.
  bool from_origin = false;
  std::vector<Header> origin_headers;
  std::optional<Error> error;

  // Sees the headers of every response on the way, redirects included; keeps those of the address's own host.
  static size_t header(char* data, size_t size, size_t count, void* self) {
    auto& sink = *static_cast<StreamSink*>(self);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    while (line.ends_with('\n') || line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      char* effective = nullptr;
      curl_easy_getinfo(sink.curl, CURLINFO_EFFECTIVE_URL, &effective);
      sink.from_origin = effective != nullptr && sink.origin && origin_of(effective) == sink.origin;
      return bytes;
    }
    const std::size_t colon = line.find(':');
    if (sink.from_origin && colon != std::string_view::npos) {
      sink.origin_headers.push_back({.name = std::string(line.substr(0, colon)),
                                     .value = std::string(text::trim_white_space_view(line.substr(colon + 1)))});
    }
    return bytes;
  }

  Status announce_head() {
    head_seen = true;
    ReplyHead head;
    head.origin_headers = origin_headers;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &head.status);
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    head.content_length = length > 0 ? static_cast<uint64_t>(length) : 0;
    return on_head(head);
  }

  static size_t write(char* data, size_t size, size_t count, void* self) {
    auto& sink = *static_cast<StreamSink*>(self);
    const size_t bytes = size * count;
    if (!sink.head_seen) {
      if (auto status = sink.announce_head(); !status) {
        sink.error = std::move(status.error());
        return 0;
      }
    }
    for (size_t offset = 0; offset < bytes; offset += sink.chunk_bytes) {
      const auto piece = std::span<const char>(data + offset, std::min(sink.chunk_bytes, bytes - offset));
      if (auto status = sink.on_chunk(piece); !status) {
        sink.error = std::move(status.error());
        return 0;
      }
    }
    return bytes;
  }
};

// libcurl opens its sockets without close-on-exec; a program this process starts must not inherit them.
curl_socket_t open_socket_closed_on_exec(void*, curlsocktype, curl_sockaddr* address) {
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

}  // namespace

struct Client::Impl {
  CURL* curl = nullptr;
  ClientOptions options;
  char error_text[CURL_ERROR_SIZE] = {};

  ~Impl() { curl_easy_cleanup(curl); }

  // Refuses a credential bound elsewhere than this machine over plain HTTP before anything is sent.
  Status prepare(const std::string& url, const std::vector<Header>& headers, const HeaderList& list) {
    if (auto valid = check_headers(headers); !valid) return valid;
    if (auto destination = check_credential_destination(url, headers); !destination) return destination;
    curl_easy_reset(curl);
    error_text[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const auto origin = origin_of(url.c_str());
    const bool secure = origin && origin->scheme == "https";
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, carries_credential(headers) ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.list);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &open_socket_closed_on_exec);
    return {};
  }

  // The transfer's failure as one text: curl's summary, then its detail when it adds one.
  Error transfer_error(CURLcode code) const {
    std::string text = curl_easy_strerror(code);
    if (error_text[0] != '\0') text += std::string(": ") + error_text;
    return Error(text);
  }

  Result<Response> perform_buffered() {
    BufferSink sink{.body = {}, .limit = options.max_body_bytes, .error = std::nullopt};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &BufferSink::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(curl);
    if (sink.error) return std::unexpected(std::move(*sink.error));
    if (code != CURLE_OK) return std::unexpected(transfer_error(code));
    Response response;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(sink.body);
    return response;
  }
};

Client::Client(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;
Client::~Client() = default;

Result<Client> Client::create(ClientOptions options) {
  std::call_once(curl_initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  auto impl = std::make_unique<Impl>();
  impl->curl = curl_easy_init();
  if (impl->curl == nullptr) return fail("create HTTP client: libcurl could not make a handle");
  impl->options = options;
  return Client(std::move(impl));
}

Result<Response> Client::get(const std::string& url, const std::vector<Header>& headers) {
  const HeaderList list(headers);
  if (auto prepared = impl_->prepare(url, headers, list); !prepared) return std::unexpected(prepared.error());
  curl_easy_setopt(impl_->curl, CURLOPT_HTTPGET, 1L);
  return impl_->perform_buffered();
}

Result<Response> Client::post(const std::string& url, const std::vector<Header>& headers, std::string_view body) {
  const HeaderList list(headers);
  if (auto prepared = impl_->prepare(url, headers, list); !prepared) return std::unexpected(prepared.error());
  curl_easy_setopt(impl_->curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(impl_->curl, CURLOPT_POSTFIELDS, body.data());
  return impl_->perform_buffered();
}

Result<Response> Client::post_form(const std::string& url, const std::vector<Header>& headers,
                                   const std::vector<FormPart>& parts) {
  const HeaderList list(headers);
  if (auto prepared = impl_->prepare(url, headers, list); !prepared) return std::unexpected(prepared.error());
  const Mime form(impl_->curl);
  for (const auto& part : parts) {
    curl_mimepart* field = curl_mime_addpart(form.mime);
    curl_mime_name(field, part.name.c_str());
    if (part.file) {
      if (curl_mime_filedata(field, part.file->c_str()) != CURLE_OK) {
        return fail("cannot attach " + part.file->string());
      }
      curl_mime_filename(field, part.file->filename().c_str());
    } else {
      curl_mime_data(field, part.text.data(), part.text.size());
    }
    if (!part.content_type.empty()) curl_mime_type(field, part.content_type.c_str());
  }
  curl_easy_setopt(impl_->curl, CURLOPT_MIMEPOST, form.mime);
  return impl_->perform_buffered();
}

Status Client::get_streamed(const std::string& url, const HeadHandler& on_head, const ChunkHandler& on_chunk,
                            std::size_t chunk_bytes) {
  const HeaderList list({});
  if (auto prepared = impl_->prepare(url, {}, list); !prepared) return prepared;
  StreamSink sink{.curl = impl_->curl,
                  .on_head = on_head,
                  .on_chunk = on_chunk,
                  .chunk_bytes = chunk_bytes,
                  .origin = origin_of(url.c_str())};
  curl_easy_setopt(impl_->curl, CURLOPT_HEADERFUNCTION, &StreamSink::header);
  curl_easy_setopt(impl_->curl, CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(impl_->curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(impl_->curl, CURLOPT_BUFFERSIZE, static_cast<long>(std::min<std::size_t>(chunk_bytes, 512 * 1024)));
  curl_easy_setopt(impl_->curl, CURLOPT_WRITEFUNCTION, &StreamSink::write);
  curl_easy_setopt(impl_->curl, CURLOPT_WRITEDATA, &sink);
  const CURLcode code = curl_easy_perform(impl_->curl);
  if (sink.error) return std::unexpected(std::move(*sink.error));
  if (code != CURLE_OK) return std::unexpected(impl_->transfer_error(code));
  // A reply without a body never reached the write callback.
  if (!sink.head_seen) return sink.announce_head();
  return {};
}

std::string status_line(long status) {
  static constexpr std::pair<long, std::string_view> reasons[] = {
      {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {204, "No Content"}, {206, "Partial Content"},
      {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"}, {304, "Not Modified"},
      {307, "Temporary Redirect"}, {308, "Permanent Redirect"}, {400, "Bad Request"}, {401, "Unauthorized"},
      {402, "Payment Required"}, {403, "Forbidden"}, {404, "Not Found"}, {405, "Method Not Allowed"},
      {406, "Not Acceptable"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
      {411, "Length Required"}, {413, "Payload Too Large"}, {415, "Unsupported Media Type"},
      {422, "Unprocessable Entity"}, {429, "Too Many Requests"}, {500, "Internal Server Error"},
      {501, "Not Implemented"}, {502, "Bad Gateway"}, {503, "Service Unavailable"}, {504, "Gateway Timeout"},
  };
  for (const auto& [code, reason] : reasons) {
    if (code == status) return std::to_string(status) + " " + std::string(reason);
  }
  return std::to_string(status);
}

}  // namespace minutari::http
