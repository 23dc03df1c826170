// Runs a function in a forked child so tests can exercise once-per-process state (environment
// switches read on first use) from a fresh start. The child's standard error is captured.
// The child inherits whatever the test process already decided, so tests in this binary touch
// trace spans and the telemetry sink only inside children.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace quorvex::testing_support {

struct ChildResult {
  int exit_code = -1;
  std::string stderr_text;
};

inline ChildResult run_in_child(std::function<int()> body) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    dup2(pipefd[1], 2);
    int code = body();
    std::fflush(nullptr);
    _exit(code);
  }
  close(pipefd[1]);
  ChildResult r;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) r.stderr_text.append(buf, size_t(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A fresh empty folder under the test output directory (or /tmp).
inline std::filesystem::path fresh_dir(std::string const& name) {
  char const* base = std::getenv("QUORVEX_TEST_OUTPUT");
  std::filesystem::path dir = std::filesystem::path(base && *base ? base : "/tmp") / ("core-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string read_file(std::filesystem::path const& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::vector<std::string> lines_of(std::string const& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) out.push_back(line);
  return out;
}

}  // namespace quorvex::testing_support
