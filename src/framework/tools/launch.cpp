// Starting the companion viewer for this process.
//
// Only a trusted file is started: regular and not a symbolic link, owned by root or this user,
// not writable by group or others, in a folder that only root or this user can change (folders
// above it too, but for sticky ones like /tmp); it is started by its folder's real path. The
// search beside the executable stops at a shared folder. PATH is searched by hand so that
// relative entries, which would make the launch depend on the current directory, are skipped.
// The viewer runs as a grandchild: the intermediate child exits at once and is reaped here, so no
// zombie is left behind and no SIGCHLD handling is needed. It inherits no descriptor beyond
// standard input, output and error, and an exec failure comes back through a close-on-exec pipe,
// so a failed start is reported as a failure.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "framework/tools/tools.hpp"

namespace quorvex {
namespace detail {
namespace {

constexpr int64_t kLaunchDebounceMs = 2000;
constexpr int kSearchLevels = 8;

// Async-signal-safe: runs between fork and exec.
void close_inherited(int keep, int max_fd) {
  bool closed =
      (keep <= 3 || ::close_range(3, unsigned(keep) - 1, 0) == 0) && ::close_range(unsigned(keep) + 1, ~0U, 0) == 0;
  if (closed) return;
  for (int fd = 3; fd < max_fd; ++fd)
    if (fd != keep) ::close(fd);
}

[[noreturn]] void report_and_exit(int pipe_fd, int code) {
  int err = errno;
  ssize_t ignored = ::write(pipe_fd, &err, sizeof err);
  (void)ignored;
  ::_exit(code);
}

// The intermediate child: forks the viewer and exits, leaving it to be adopted by init.
[[noreturn]] void run_intermediate(char* const* argv, int pipe_fd, int max_fd) {
  pid_t viewer = ::fork();
  if (viewer < 0) report_and_exit(pipe_fd, 1);
  if (viewer > 0) ::_exit(0);
  close_inherited(pipe_fd, max_fd);
  ::execv(argv[0], argv);
  report_and_exit(pipe_fd, 127);
}

int descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 1 << 20)
    return 1 << 20;
  return int(limit.rlim_cur);
}

bool is_absolute(std::string_view dir) { return !dir.empty() && dir.front() == '/'; }

}  // namespace

std::atomic<int64_t>& tools_launch_stamp() {
  static std::atomic<int64_t> stamp{0};
  return stamp;
}

std::string tools_parent_dir(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos || slash == 0) return {};
  return std::string(path.substr(0, slash));
}

namespace {

bool owned_by_us(struct stat const& st) { return st.st_uid == 0 || st.st_uid == ::geteuid(); }

bool writable_by_others(struct stat const& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// A folder shared with other users: not ours (or root's), or writable by others.
bool shared_folder(struct stat const& st) { return !owned_by_us(st) || writable_by_others(st); }

// The real path of a folder when only root or this user can change what it holds: the folder
// itself must not be shared, and neither may any folder above it, except that a sticky folder
// (like /tmp) may lie above, since others cannot rename or replace entries there that they do
// not own. Empty when the folder fails.
std::string trusted_folder(std::string const& dir) {
  char* resolved = ::realpath(dir.c_str(), nullptr);
  if (!resolved) return {};
  std::string const real = resolved;
  std::free(resolved);
  std::string at = real;
  for (bool own = true;; own = false) {
    struct stat st {};
    if (::stat(at.empty() ? "/" : at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    if (shared_folder(st) && (own || !(st.st_mode & S_ISVTX) || !owned_by_us(st))) return {};
    if (at.empty()) return real;
    at = tools_parent_dir(at);
  }
}

}  // namespace

std::string tools_trusted_viewer(std::string const& path) {
  // lstat: a symbolic link is refused, never followed, whoever planted it.
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  if (!owned_by_us(st) || writable_by_others(st) || ::access(path.c_str(), X_OK) != 0) return {};
  size_t const slash = path.find_last_of('/');
  std::string const dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string const real = trusted_folder(dir);
  if (real.empty()) return {};
  // The folder's real path, so that a link further up cannot be turned elsewhere before the start.
  std::string out = real == "/" ? std::string() : real;
  out.append("/").append(path, slash == std::string::npos ? 0 : slash + 1);
  struct stat again {};
  if (::lstat(out.c_str(), &again) != 0 || again.st_ino != st.st_ino || again.st_dev != st.st_dev) return {};
  return out;
}

bool tools_viewer_trusted(std::string const& path) { return !tools_trusted_viewer(path).empty(); }

std::string tools_find_viewer_from(std::string_view exe_path) {
  std::string dir = tools_parent_dir(exe_path);
  for (int level = 0; level < kSearchLevels && !dir.empty(); ++level) {
    // Never into a shared folder such as /tmp, nor above one: others may plant files there.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || shared_folder(st)) return {};
    for (std::string candidate : {dir + "/" + kToolsViewerName, dir + "/tools/quorvextools/" + kToolsViewerName})
      if (std::string trusted = tools_trusted_viewer(candidate); !trusted.empty()) return trusted;
    dir = tools_parent_dir(dir);
  }
  return {};
}

std::string tools_find_viewer() {
  char const* exe = std::getenv("QUORVEX_TOOLS_EXE");
  if (exe && *exe)
    if (std::string trusted = tools_trusted_viewer(exe); !trusted.empty()) return trusted;
  return tools_find_viewer_from(tools_executable_path());
}

std::string tools_find_on_path(std::string_view name) {
  char const* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/bin:/usr/bin";  // the C library's default search path
  while (true) {
    size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    if (is_absolute(dir)) {
      std::string candidate = std::string(dir) + "/" + std::string(name);
      if (std::string trusted = tools_trusted_viewer(candidate); !trusted.empty()) return trusted;
    }
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

bool tools_spawn_viewer(std::string const& path, int pid) {
  std::string pid_text = std::to_string(pid);
  char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--pid"), pid_text.data(), nullptr};
  int max_fd = descriptor_limit();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_t child = ::fork();
  if (child == 0) run_intermediate(argv, fds[1], max_fd);
  ::close(fds[1]);
  if (child < 0) {
    ::close(fds[0]);
    return false;
  }
  int err = 0;
  ssize_t n;
  do n = ::read(fds[0], &err, sizeof err);
  while (n < 0 && errno == EINTR);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  return n == 0;  // end of file without a report: the viewer's image replaced the child's
}

}  // namespace detail

bool tools_open_devtools() {
  using namespace std::chrono;
  int64_t now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  int64_t previous = detail::tools_launch_stamp().exchange(now);
  if (now - previous < detail::kLaunchDebounceMs) return true;
  if (!tools_active() && !tools_listen(0)) {
    std::fputs("[tools] devtools: server failed to start\n", stderr);
    std::fflush(stderr);
    return false;
  }
  std::string path = detail::tools_find_viewer();
  if (path.empty()) path = detail::tools_find_on_path(detail::kToolsViewerName);
  int pid = int(::getpid());
  if (path.empty() || !detail::tools_spawn_viewer(path, pid)) {
    std::fputs(
        "[tools] devtools viewer not found (looked beside the exe, in the build tree, and on PATH; set "
        "QUORVEX_TOOLS_EXE to override)\n",
        stderr);
    std::fflush(stderr);
    return false;
  }
  std::fprintf(stderr, "[tools] devtools opening: %s --pid %d\n", path.c_str(), pid);
  std::fflush(stderr);
  return true;
}

}  // namespace quorvex
