// App::run without a display: it says why on standard error, runs no frame and answers 1 at
// once, and a later run of the same App with a display works. Each case starts the probe
// (no_display_probe.cpp) as a fresh process with the display variables the case names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace quorvex {
namespace {

// Only a safety net, so that a probe that never ends fails its case instead of hanging the test
// run; no case measures how long anything takes.
constexpr std::chrono::seconds kSafetyBound{60};

struct Probe {
  int exit_code = -1;  // -1: killed by the safety net, or ended by a signal
  bool killed = false;
  std::string out, err;
};

// The probe with `args`, its environment this process's without any display variable, plus the
// entries of `env_extra` ("NAME=value").
Probe run_probe(std::vector<std::string> const& args, std::vector<std::string> const& env_extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view const entry(*e);
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") || entry.starts_with("SDL_VIDEODRIVER="))
      continue;
    env.emplace_back(entry);
  }
  env.insert(env.end(), env_extra.begin(), env_extra.end());
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = QUORVEX_NO_DISPLAY_PROBE;
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  Probe probe;
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return probe;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = -1;
  int const spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
    ::close(out[0]);
    ::close(err[0]);
    return probe;
  }

  auto const give_up = std::chrono::steady_clock::now() + kSafetyBound;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&probe.out, &probe.err};
  int open = 2;
  while (open > 0) {
    auto const left =
        std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      ::kill(pid, SIGKILL);
      probe.killed = true;
      break;
    }
    int const ready = ::poll(fds, 2, int(left));
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t const n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, size_t(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (pollfd const& fd : fds)
    if (fd.fd >= 0) ::close(fd.fd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  probe.exit_code = !probe.killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return probe;
}

// Whether an X server takes connections as display `n` (its socket, abstract or in the file
// system).
bool x_server_answers(int n) {
  std::string const path = "/tmp/.X11-unix/X" + std::to_string(n);
  for (bool abstract : {true, false}) {
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;  // cannot tell: not a display to count on
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    size_t const offset = abstract ? 1 : 0;  // an abstract name starts with a NUL
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    auto const length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    bool const answered = ::connect(fd, reinterpret_cast<sockaddr const*>(&address), length) == 0;
    ::close(fd);
    if (answered) return true;
  }
  return false;
}

// A display name no X server answers to: neither its lock file nor its socket is there.
std::optional<std::string> display_without_server() {
  for (int n = 199; n >= 130; --n) {
    std::error_code error;
    if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock", error) || x_server_answers(n)) continue;
    return ":" + std::to_string(n);
  }
  return std::nullopt;
}

std::vector<std::string> lines_of(std::string const& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The one line that says why there is no window, or empty.
std::string no_window_line(std::string const& err) {
  std::string found;
  for (std::string const& line : lines_of(err)) {
    if (!line.starts_with("Quorvex: cannot open a window: ")) continue;
    EXPECT_TRUE(found.empty()) << "said twice:\n" << err;
    found = line;
  }
  return found;
}

TEST(AppWithoutDisplay, RunSaysWhyRunsNoFrameAndAnswersOne) {
  std::optional<std::string> const absent = display_without_server();
  ASSERT_TRUE(absent) << "every display from :130 to :199 is taken";
  std::string const no_server = "DISPLAY=" + *absent;
  // An empty driver variable, as scripts export it, names no driver: it must not open the way to
  // SDL's offscreen one.
  std::string const empty_driver = "SDL_VIDEODRIVER=";
  // A Wayland display no compositor serves.
  std::string const no_compositor = "WAYLAND_DISPLAY=quorvex-no-such-display";
  struct Case {
    char const* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string out;
    std::string reason_end;
  };
  std::vector<Case> const cases = {
      {"App::run, DISPLAY unset", {"app"}, {}, "run=1 frames=0\n", "(DISPLAY is unset)"},
      {"App::run, no server", {"app"}, {no_server}, "run=1 frames=0\n", "(DISPLAY=" + *absent + ")"},
      {"App::run, SDL_VIDEODRIVER empty", {"app"}, {empty_driver}, "run=1 frames=0\n", "(DISPLAY is unset)"},
      {"App::run, SDL_VIDEODRIVER empty, no server",
       {"app"},
       {empty_driver, no_server},
       "run=1 frames=0\n",
       "(DISPLAY=" + *absent + ")"},
      {"App::run, WAYLAND_DISPLAY only",
       {"app"},
       {no_compositor},
       "run=1 frames=0\n",
       "(DISPLAY is unset, WAYLAND_DISPLAY=quorvex-no-such-display)"},
      {"App::run, no server, WAYLAND_DISPLAY",
       {"app"},
       {no_server, no_compositor},
       "run=1 frames=0\n",
       "(DISPLAY=" + *absent + ", WAYLAND_DISPLAY=quorvex-no-such-display)"},
      {"quorvex::run, DISPLAY unset", {"free"}, {}, "run=1\n", "(DISPLAY is unset)"},
      {"quorvex::run, no server", {"free"}, {no_server}, "run=1\n", "(DISPLAY=" + *absent + ")"},
      {"quorvex::run, SDL_VIDEODRIVER empty", {"free"}, {empty_driver}, "run=1\n", "(DISPLAY is unset)"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Probe const probe = run_probe(c.args, c.env);
    ASSERT_FALSE(probe.killed) << "the run did not end\nstdout:\n" << probe.out << "stderr:\n" << probe.err;
    EXPECT_EQ(probe.exit_code, 1) << probe.err;
    EXPECT_EQ(probe.out, c.out);  // no frame ran
    std::string const line = no_window_line(probe.err);
    EXPECT_TRUE(line.starts_with("Quorvex: cannot open a window: no display: ") && line.ends_with(c.reason_end))
        << probe.err;
  }
}

// Nothing of the failed run sticks: the same App, once DISPLAY names the display of the test run,
// opens its window and runs its frame; also when SDL_VIDEODRIVER is set but empty.
TEST(AppWithoutDisplay, ALaterRunWithADisplayWorks) {
  char const* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "needs the display of the test run (DISPLAY)";
  using Env = std::vector<std::string>;
  for (Env const& env : {Env{}, Env{"SDL_VIDEODRIVER="}}) {
    SCOPED_TRACE(env.empty() ? "no SDL_VIDEODRIVER" : "SDL_VIDEODRIVER empty");
    Probe const probe = run_probe({"app", "--again", display}, env);
    ASSERT_FALSE(probe.killed) << "the runs did not end\nstdout:\n" << probe.out << "stderr:\n" << probe.err;
    EXPECT_EQ(probe.exit_code, 1) << probe.err;
    EXPECT_EQ(lines_of(probe.out), (std::vector<std::string>{"run=1 frames=0", "run=5 frames=1"})) << probe.err;
    EXPECT_FALSE(no_window_line(probe.err).empty()) << probe.err;  // said once, for the first run
  }
}

}  // namespace
}  // namespace quorvex
