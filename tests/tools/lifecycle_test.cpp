// Starting and stopping the server, the environment switch, and the discovery file with the
// checks that keep its token private.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../core/child_process.hpp"
#include "quorvex/log.hpp"
#include "tools_fixture.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;
namespace fs = std::filesystem;

// Each test gets its own TMPDIR and leaves the server stopped.
class ToolsLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    tmpdir_ = fresh_tools_dir(test_name());
    ::setenv("TMPDIR", tmpdir_.c_str(), 1);
  }
  // This also runs when an ASSERT has ended a test early, so a server left running never reaches
  // the next test. A test that already stopped its server is fine, because a shutdown without a
  // server does nothing.
  void TearDown() override {
    tools_shutdown();
    ::unsetenv("TMPDIR");
    ::unsetenv("QUORVEX_TOOLS_LISTEN");
  }
  // Built from tmpdir_ and not from the environment, so it names the same place after a test has
  // changed TMPDIR.
  std::string file() const { return discovery_file_in(tmpdir_); }
  fs::path tmpdir_;
};

// A port that was free a moment ago.
int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // sin_port stays 0 here, so bind lets the kernel choose a port and getsockname then reads back
  // which one it was.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  // Converted to host byte order, the form that tools_listen takes and tools_port reports.
  return ntohs(addr.sin_port);
}

TEST_F(ToolsLifecycle, ListenTwiceChangesNothingAndShutdownRemovesTheFile) {
  EXPECT_EQ(tools_port(), 0);
  EXPECT_FALSE(tools_active());
  tools_shutdown();  // without a server: nothing happens
  // Port 0 asks for any free port, so tests do not depend on a particular one.
  ASSERT_TRUE(tools_listen(0));
  int port = tools_port();
  EXPECT_GT(port, 0);
  std::string token = discovery_token(file());
  ASSERT_EQ(token.size(), 32u);
  // The second call succeeds as well, and the unchanged port and token show that the first server
  // is still the one running.
  ASSERT_TRUE(tools_listen(0));
  EXPECT_EQ(tools_port(), port);
  EXPECT_EQ(discovery_token(file()), token);
  tools_shutdown();
  EXPECT_FALSE(tools_active());
  EXPECT_EQ(tools_port(), 0);
  EXPECT_FALSE(fs::exists(file()));
  tools_shutdown();
  // A new start draws new secrets.
  ASSERT_TRUE(tools_listen(0));
  // Only the token is compared, since the kernel may well hand out the same port again.
  EXPECT_NE(discovery_token(file()), token);
}

TEST_F(ToolsLifecycle, DiscoveryFileContentAndPermissions) {
  ASSERT_TRUE(tools_listen(0));
  std::string text = read_text_file(file());
  std::string const exe = detail::tools_executable_path();
  // The token is random, so the text before it and the text after it are compared separately, and
  // its own shape is checked further down.
  std::string expected_prefix =
      R"({"pid":)" + std::to_string(::getpid()) + R"(,"port":)" + std::to_string(tools_port()) + R"(,"token":")";
  // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
  // test.
  EXPECT_EQ(text.rfind(expected_prefix, 0), 0u) << text;
  // A path may hold quotes or backslashes, so the expected text needs the same escaping as the
  // file.
  std::string escaped_exe;
  detail::tools_json_escape(escaped_exe, exe);
  EXPECT_TRUE(text.ends_with(R"(","exe":")" + escaped_exe +
                             R"(","quorvex":"0.4.2"})"
                             "\n"))
      << text;
  EXPECT_TRUE(fits_shape(discovery_token(file()), std::string(32, '#')));

  struct stat st {};
  // lstat does not follow links, so the type and mode belong to the name itself and not to
  // something it points at.
  ASSERT_EQ(::lstat(file().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::lstat((tmpdir_ / "quorvex-tools").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ToolsLifecycle, DiscoveryDirectoryFollowsTmpdir) {
  ::setenv("TMPDIR", (tmpdir_.string() + "/").c_str(), 1);
  // The trailing slash must not be doubled: "/x/" gives "/x/quorvex-tools".
  EXPECT_EQ(detail::tools_discovery_dir(), tmpdir_.string() + "/quorvex-tools");
  ASSERT_TRUE(tools_listen(0));
  EXPECT_TRUE(fs::exists(file()));
  ::setenv("TMPDIR", "", 1);
  // An empty TMPDIR counts as unset, otherwise the path would become "/quorvex-tools" at the root.
  EXPECT_EQ(detail::tools_discovery_dir(), "/tmp/quorvex-tools");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(detail::tools_discovery_dir(), "/tmp/quorvex-tools");
}

// The token is written only into a directory that is private to this user.
TEST_F(ToolsLifecycle, AnUnsafeDirectoryGetsNoFile) {
  fs::path dir = tmpdir_ / "quorvex-tools";
  // The link's target has mode 0700, so the link itself is the only reason left for refusing that
  // case.
  fs::path elsewhere = tmpdir_ / "private";
  struct Case {
    char const* name;
    std::function<void()> prepare;
  };
  // chmod sets the exact mode whatever the umask is. 0755 lets everyone read, while 0730 gives
  // others nothing but lets the group write.
  Case const cases[] = {
      {"readable by others", [&] { fs::create_directory(dir), ::chmod(dir.c_str(), 0755); }},
      {"writable by the group", [&] { fs::create_directory(dir), ::chmod(dir.c_str(), 0730); }},
      {"a symbolic link to a private directory",
       [&] {
         fs::create_directory(elsewhere), ::chmod(elsewhere.c_str(), 0700);
         fs::create_directory_symlink(elsewhere, dir);
       }},
      {"a regular file", [&] { std::ofstream(dir.string()) << "x"; }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all deletes a symbolic link without entering its target, so the target needs its own
    // removal below.
    fs::remove_all(dir);
    fs::remove_all(elsewhere);
    c.prepare();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(tools_listen(0));  // the server runs without a discovery file
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[tools] cannot write discovery file '" + file() + "'\n"), std::string::npos) << err;
    // An empty path in the server's record means that no file was written.
    EXPECT_TRUE(detail::tools_server().discovery_path.empty());
    // This is where the file would have landed if the link had been followed.
    EXPECT_FALSE(fs::exists(elsewhere / (std::to_string(::getpid()) + ".json")));
    tools_shutdown();
  }
}

TEST_F(ToolsLifecycle, ADirectoryOwnedBySomeoneElseGetsNoFile) {
  // Only root may change a file's owner to another user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the directory away";
  fs::path dir = tmpdir_ / "quorvex-tools";
  fs::create_directory(dir);
  ::chmod(dir.c_str(), 0700);
  // The mode stays 0700 and root could write here anyway, so a missing file can only come from a
  // check of the owner.
  ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(tools_listen(0));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot write discovery file"), std::string::npos);
  EXPECT_TRUE(detail::tools_server().discovery_path.empty());
}

// An older file or a planted link of the same name is replaced, never followed.
TEST_F(ToolsLifecycle, AnExistingLinkIsReplacedNotFollowed) {
  fs::path dir = tmpdir_ / "quorvex-tools";
  fs::create_directory(dir);
  ::chmod(dir.c_str(), 0700);
  fs::path victim = tmpdir_ / "victim";
  std::ofstream(victim.string()) << "untouched";
  // The link sits at the exact name the server is about to write, in a directory that passes the
  // checks.
  fs::create_symlink(victim, file());
  ASSERT_TRUE(tools_listen(0));
  EXPECT_FALSE(fs::is_symlink(file()));
  EXPECT_EQ(discovery_token(file()).size(), 32u);
  // Writing through the link would have replaced this text with the token.
  EXPECT_EQ(read_text_file(victim.string()), "untouched");
}

TEST_F(ToolsLifecycle, EnvironmentSwitch) {
  int wanted = free_port();
  struct Case {
    char const* value;  // null: unset
    bool starts;
    int port;  // 0: any free port
  };
  // Must outlive the cases, which keep only a pointer into it.
  std::string wanted_text = std::to_string(wanted);
  // Unset, empty and "0" keep the server off. "1" means on, not port 1, and text or a negative
  // number also starts it on any free port.
  Case const cases[] = {
      {nullptr, false, 0},
      {"", false, 0},
      {"0", false, 0},
      {"1", true, 0},
      {"word", true, 0},
      {"-5", true, 0},
      {wanted_text.c_str(), true, wanted},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      ::setenv("QUORVEX_TOOLS_LISTEN", c.value, 1);
    else
      ::unsetenv("QUORVEX_TOOLS_LISTEN");
    EXPECT_EQ(tools_listen_from_env(), c.starts);
    EXPECT_EQ(tools_active(), c.starts);
    if (c.starts) {
      EXPECT_EQ(c.port ? tools_port() == c.port : tools_port() > 0, true) << tools_port();
    }
    // Needed before the next value: listening again on a running server changes nothing, so the
    // old port would carry over.
    tools_shutdown();
  }
  // A number too large for an int is held at INT_MAX instead of wrapping round to a port that
  // looks valid.
  EXPECT_EQ(detail::tools_port_from_env_value("99999999999999999999"), INT_MAX);
  // Leading space and a plus sign are accepted, and reading stops at the first character that is
  // not a digit.
  EXPECT_EQ(detail::tools_port_from_env_value(" +7000x"), 7000);
}

TEST_F(ToolsLifecycle, PortsThatCannotBeBoundFailQuietly) {
  // Starting and stopping once yields a port number that the blocker can then occupy. Its bind
  // succeeds only if the shutdown has released the port.
  ASSERT_TRUE(tools_listen(0));
  int taken = tools_port();
  tools_shutdown();
  int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(taken));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(blocker, 1), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(tools_listen(taken));
  // Cut to 16 bits, 70000 would become port 4464 and -1 would become 65535, so the range must be
  // checked before the conversion.
  EXPECT_FALSE(tools_listen(70000));
  EXPECT_FALSE(tools_listen(-1));
  // The return value is the only sign of failure; the caller decides whether to report it.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(tools_active());
  ::close(blocker);
}

TEST_F(ToolsLifecycle, NormalExitStopsTheServerAndRemovesTheFile) {
  ASSERT_FALSE(tools_active());
  ChildResult r = run_in_child([&]() -> int {
    // The value 3 tells a failed start apart from the clean exit below.
    if (!tools_listen(0) || !fs::exists(discovery_file_in(tmpdir_))) return 3;
    std::exit(0);  // exit handlers run: the server is stopped before its record is destroyed
  });
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_NE(r.stderr_text.find("[tools] listening on 127.0.0.1:"), std::string::npos);
  // The directory itself stays behind; only the child's file is removed.
  EXPECT_TRUE(fs::is_empty(tmpdir_ / "quorvex-tools"));
}

TEST_F(ToolsLifecycle, AForkedChildLeavesItsParentsServerAlone) {
  // A fork copies the server's record but not its listener thread, so the child must neither join
  // that thread nor delete the parent's file.
  ASSERT_TRUE(tools_listen(0));
  // The child runs the exit hook as exit() would; a full exit() in a forked copy of a threaded
  // process is avoided because the sanitizers' exit-time leak check cannot run there.
  ChildResult r = run_in_child([]() -> int {
    detail::tools_exit_hook();
    return detail::tools_server().listener.joinable() ? 4 : 0;  // joinable would abort at destruction
  });
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_TRUE(tools_active());
  // The flags alone could be stale, so a real exchange shows that the parent's listener still
  // answers.
  ToolsTestClient client;
  ASSERT_TRUE(client.connect(tools_port()));
  ASSERT_TRUE(client.send_frame(hello_request(discovery_token(file()))));
  EXPECT_TRUE(client.receive().has_value());
}

// The token must never reach standard error, whatever happens.
TEST_F(ToolsLifecycle, TheTokenIsNeverPrinted) {
  ::testing::internal::CaptureStderr();
  // Capture is already on, so the start message is searched too, as are the messages of the error
  // and the shutdown below.
  ASSERT_TRUE(tools_listen(0));
  std::string token = discovery_token(file());
  ToolsTestClient client;
  ASSERT_TRUE(client.connect(tools_port()));
  ASSERT_TRUE(client.send_frame(hello_request(token)));
  client.receive();
  log(LogLevel::Error, "an error while serving");
  tools_shutdown();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find(token), std::string::npos);
  // Searching for an empty string would succeed at position 0, so this also requires the record to
  // keep its session id after the shutdown.
  EXPECT_EQ(err.find(detail::tools_server().session_id), std::string::npos);
}

}  // namespace
