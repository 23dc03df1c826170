// A minimal developer-tools viewer for tests and benchmarks: a blocking loopback TCP client that
// speaks the length-prefixed framing, plus a reader for the discovery file.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace quorvex::testing_support {

// How long a client waits for an answer or a close before it gives up. Only a guard against a
// hang: a loaded machine may be slow, so it is far longer than any answer takes.
inline constexpr int kAnswerGuardMs = 30000;

// The frame bytes for a body: a 4-byte little-endian length, then the body.
inline std::string tools_frame(std::string_view body) {
  auto n = uint32_t(body.size());
  std::string out{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
  out += body;
  return out;
}

inline std::string read_text_file(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ToolsTestClient {
 public:
  ToolsTestClient() = default;
  ToolsTestClient(ToolsTestClient const&) = delete;
  ToolsTestClient& operator=(ToolsTestClient const&) = delete;
  ~ToolsTestClient() { close(); }

  bool connect(int port) {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    peer_closed_ = false;
    buffer_.clear();
  }

  bool send_raw(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(size_t(n));
    }
    return true;
  }

  bool send_frame(std::string_view body) { return send_raw(tools_frame(body)); }

  // The next frame's body; nothing when the peer closed or no whole frame came in time.
  std::optional<std::string> receive(int timeout_ms = kAnswerGuardMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
      if (auto body = take_frame()) return body;
      if (!fill_until(deadline)) return std::nullopt;
    }
  }

  // True when the peer closes the connection in time without sending another frame first.
  bool closed_by_peer(int timeout_ms = kAnswerGuardMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (buffer_.size() < 4) {
      if (!fill_until(deadline)) return peer_closed_;
    }
    return false;
  }

  // True when nothing at all arrives for the given time.
  bool quiet_for(int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    return buffer_.empty() && !fill_until(deadline) && !peer_closed_;
  }

  int fd() const { return fd_; }

 private:
  std::optional<std::string> take_frame() {
    if (buffer_.size() < 4) return std::nullopt;
    auto b = [this](int i) { return uint32_t(static_cast<unsigned char>(buffer_[size_t(i)])); };
    uint32_t n = b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
    if (buffer_.size() < 4 + size_t(n)) return std::nullopt;
    std::string body = buffer_.substr(4, n);
    buffer_.erase(0, 4 + size_t(n));
    return body;
  }

  // Reads what arrives before the deadline; false on timeout or when the peer closed.
  bool fill_until(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, int(left.count())) <= 0) return false;
    char buf[65536];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      peer_closed_ = true;
      return false;
    }
    buffer_.append(buf, size_t(n));
    return true;
  }

  int fd_ = -1;
  bool peer_closed_ = false;
  std::string buffer_;
};

}  // namespace quorvex::testing_support
