#include "tests/support/model_host.hpp"

#include "core/models/sha256.hpp"

#include <algorithm>
#include <fstream>
#include <memory>

namespace minutari::test {
namespace {

constexpr uint64_t piece_bytes = 65536;

void fill_model_bytes(std::string& bytes, uint64_t offset, uint64_t count) {
  bytes.resize(count);
  for (uint64_t i = 0; i < count; ++i) bytes[i] = model_byte(offset + i);
}

// The pieces of one body, from the served file or generated. Each body gets one buffer for all its pieces: a
// fresh allocation per piece would make the memory of a sanitised build grow with the body, through the freed
// pieces it holds back.
class BodyReader {
 public:
  // A corrupted body has the byte at `corrupt_at` changed.
  explicit BodyReader(const std::filesystem::path& source, uint64_t corrupt_at = UINT64_MAX)
      : corrupt_at_(corrupt_at) {
    if (!source.empty()) file_.open(source, std::ios::binary);
    bytes_.reserve(piece_bytes);
  }

  const std::string& read(uint64_t offset, uint64_t count) {
    if (!file_.is_open()) {
      fill_model_bytes(bytes_, offset, count);
    } else {
      bytes_.resize(count);
      file_.seekg(static_cast<std::streamoff>(offset));
      file_.read(bytes_.data(), static_cast<std::streamsize>(count));
      bytes_.resize(static_cast<std::size_t>(std::max<std::streamsize>(file_.gcount(), 0)));
    }
    if (corrupt_at_ >= offset && corrupt_at_ - offset < bytes_.size()) bytes_[corrupt_at_ - offset] ^= 0x5A;
    return bytes_;
  }

 private:
  uint64_t corrupt_at_;
  std::ifstream file_;
  std::string bytes_;
};

}  // namespace

char model_byte(uint64_t offset) { return static_cast<char>((offset * 131 + offset / 251) & 0xFF); }

std::string model_body(uint64_t size) {
  std::string body;
  fill_model_bytes(body, 0, size);
  return body;
}

bool holds_model_body(const std::filesystem::path& file, uint64_t size) {
  std::ifstream in(file, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return content == model_body(size);
}

std::string served_sha256(const ServedFile& how) {
  BodyReader body(how.source);
  models::Sha256 hash;
  for (uint64_t offset = 0; offset < how.size; offset += piece_bytes) {
    const std::string& bytes = body.read(offset, std::min(piece_bytes, how.size - offset));
    hash.update(bytes);
  }
  return hash.finish();
}

ModelHost::ModelHost() {
  server_.server().Get(
      ".*", [this](const httplib::Request& request, httplib::Response& response) { answer(request, response); });
  server_.start();
}

ModelHost::~ModelHost() { release(); }

void ModelHost::serve(const std::string& path, ServedFile how) {
  const std::lock_guard guard(mutex_);
  files_[path] = std::move(how);
  bodies_.erase(path);
}

int ModelHost::requests(const std::string& path) {
  const std::lock_guard guard(mutex_);
  return requests_[path];
}

int ModelHost::completed(const std::string& path) {
  const std::lock_guard guard(mutex_);
  return completed_[path];
}

void ModelHost::count_completed(const std::string& path) {
  const std::lock_guard guard(mutex_);
  ++completed_[path];
}

void ModelHost::hold() {
  const std::lock_guard guard(mutex_);
  held_ = true;
}

void ModelHost::hold(const std::string& path) {
  const std::lock_guard guard(mutex_);
  held_paths_.insert(path);
}

void ModelHost::release() {
  {
    const std::lock_guard guard(mutex_);
    held_ = false;
    held_paths_.clear();
  }
  released_.notify_all();
}

void ModelHost::wait_while_held(const std::string& path) {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [&] { return !held_ && !held_paths_.contains(path); });
}

void ModelHost::answer(const httplib::Request& request, httplib::Response& response) {
  ServedFile how;
  {
    const std::lock_guard guard(mutex_);
    ++requests_[request.path];
    const auto found = files_.find(request.path);
    if (found == files_.end()) {
      response.status = 404;
      response.set_content("Entry not found", "text/plain");
      return;
    }
    how = found->second;
  }
  if (!how.linked_etag.empty()) response.set_header("X-Linked-Etag", "\"" + how.linked_etag + "\"");
  if (!how.redirect_to.empty()) {
    response.set_redirect(how.redirect_to);
    return;
  }
  uint64_t corrupt_at = UINT64_MAX;
  {
    const std::lock_guard guard(mutex_);
    if (bodies_[request.path]++ < how.corrupted_bodies) corrupt_at = how.size / 2;
  }
  response.status = how.status;
  const uint64_t end = std::min(how.size, how.cut_at);
  if (how.announce_length) {
    response.set_content_provider(
        how.size, "application/octet-stream",
        [this, how, end, path = request.path, body = std::make_shared<BodyReader>(how.source, corrupt_at)](
            size_t offset, size_t length, httplib::DataSink& sink) {
          if (offset == 0) wait_while_held(path);
          if (offset >= end) return false;
          const std::string& bytes = body->read(offset, std::min<uint64_t>({length, piece_bytes, end - offset}));
          if (bytes.empty() || !sink.write(bytes.data(), bytes.size())) return false;
          if (offset + bytes.size() >= how.size) count_completed(path);
          return true;
        });
  } else {
    response.set_chunked_content_provider(
        "application/octet-stream",
        [this, how, end, path = request.path, body = std::make_shared<BodyReader>(how.source, corrupt_at)](
            size_t offset, httplib::DataSink& sink) {
          if (offset == 0) wait_while_held(path);
          if (offset >= how.size) {
            sink.done();
            count_completed(path);
            return true;
          }
          if (offset >= end) return false;
          const std::string& bytes = body->read(offset, std::min<uint64_t>(piece_bytes, end - offset));
          return !bytes.empty() && sink.write(bytes.data(), bytes.size());
        });
  }
}

}  // namespace minutari::test
