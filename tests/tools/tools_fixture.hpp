// Shared set-up for tests that run the real server: a private TMPDIR per test, the token read
// back from the discovery file, and a viewer connection that has completed hello.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "framework/tools/tools.hpp"
#include "tools_client.hpp"

namespace quorvex::testing_support {

// A fresh empty folder, private to this user, under the test output directory (or /tmp).
inline std::filesystem::path fresh_tools_dir(std::string const& name) {
  char const* base = std::getenv("QUORVEX_TEST_OUTPUT");
  std::filesystem::path dir =
      std::filesystem::path(base && *base ? base : "/tmp") / ("tools-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ::chmod(dir.c_str(), 0700);
  return dir;
}

inline std::string test_name() {
  auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

// Waits for the condition; the time limit only guards against a hang.
inline bool wait_until(std::function<bool()> const& condition, int timeout_ms = kAnswerGuardMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Whether text has the given shape: '#' stands for a lowercase hex digit, '9' for a decimal
// digit, every other character for itself.
inline bool fits_shape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    bool ok = shape[i] == '#' ? hex : shape[i] == '9' ? (c >= '0' && c <= '9') : c == shape[i];
    if (!ok) return false;
  }
  return true;
}

inline std::string discovery_file_in(std::filesystem::path const& tmpdir) {
  return (tmpdir / "quorvex-tools" / (std::to_string(::getpid()) + ".json")).string();
}

// The token member of a discovery file; empty when the file is missing or malformed.
inline std::string discovery_token(std::string const& path) {
  detail::json::Value v;
  if (!detail::json::parse_document(read_text_file(path), 32, v)) return {};
  detail::json::Value const* token = v.find("token");
  return token ? token->string : std::string();
}

inline std::string hello_request(std::string const& token, int id = 1) {
  return R"({"method":"hello","id":)" + std::to_string(id) + R"(,"params":{"token":")" + token + R"("}})";
}

inline std::string result_empty(int64_t id) { return R"({"id":)" + std::to_string(id) + R"(,"result":{}})"; }

inline std::string error_reply(int64_t id, int code, std::string const& message) {
  return R"({"id":)" + std::to_string(id) + R"(,"error":{"code":)" + std::to_string(code) + R"(,"message":")" +
         message + R"("}})";
}

inline std::string request(std::string const& method, int64_t id, std::string const& params = "") {
  std::string out = R"({"method":")" + method + R"(","id":)" + std::to_string(id);
  if (!params.empty()) out += R"(,"params":)" + params;
  return out + "}";
}

inline void clear_log_queue() {
  detail::ToolsServer& server = detail::tools_server();
  std::lock_guard lock(server.log_mutex);
  server.log_queue.clear();
  server.log_dropped = 0;
}

class ToolsServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmpdir_ = fresh_tools_dir(test_name());
    ::setenv("TMPDIR", tmpdir_.c_str(), 1);
    ASSERT_TRUE(tools_listen(0));
    token_ = discovery_token(discovery_file_in(tmpdir_));
    ASSERT_EQ(token_.size(), 32u);
    clear_log_queue();
  }

  void TearDown() override {
    tools_shutdown();
    detail::tools_server().hello_timeout_ms.store(detail::kToolsHelloTimeoutMs);
    clear_log_queue();
    ::unsetenv("TMPDIR");
  }

  // Connects and completes hello; the hello result is consumed.
  void connect_ready(ToolsTestClient& client) {
    ASSERT_TRUE(client.connect(tools_port()));
    ASSERT_TRUE(client.send_frame(hello_request(token_)));
    auto reply = client.receive();
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->rfind(R"({"id":1,"result":{"protocol":0,)", 0), 0u) << *reply;
  }

  // Sends a request and returns the reply that follows it.
  std::string ask(ToolsTestClient& client, std::string const& body) {
    EXPECT_TRUE(client.send_frame(body));
    return client.receive().value_or("<nothing>");
  }

  std::filesystem::path tmpdir_;
  std::string token_;
};

}  // namespace quorvex::testing_support
