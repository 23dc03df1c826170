// The discovery file through which the viewer finds the port and the token, and the secrets.
//
// The file holds the token, so it is written only into a directory that is a real directory
// (not a symbolic link) owned by this user with no group or other access, and created there under
// a temporary name with O_EXCL and O_NOFOLLOW, mode 0600, then renamed over the final name: an
// older file or a planted link of that name is replaced, never followed.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/tools/tools.hpp"

namespace quorvex::detail {
namespace {

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(size_t(n));
  }
  return true;
}

// The directory fd when the directory may hold a secret of this user, else -1.
int open_private_dir(std::string const& dir) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dfd < 0) return -1;
  struct stat st {};
  bool ok = ::fstat(dfd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
  if (!ok) {
    ::close(dfd);
    return -1;
  }
  return dfd;
}

bool write_private_file(int dfd, std::string const& name, std::string_view content) {
  std::string temp = "." + name + ".tmp";
  ::unlinkat(dfd, temp.c_str(), 0);  // left over by a crashed process with the same id
  int fd = ::openat(dfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0 && write_all(fd, content);
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::renameat(dfd, temp.c_str(), dfd, name.c_str()) == 0;
  if (!ok) ::unlinkat(dfd, temp.c_str(), 0);
  return ok;
}

std::string discovery_line(ToolsServer const& server) {
  std::string line = "{\"pid\":" + std::to_string(::getpid()) + ",\"port\":" + std::to_string(server.port);
  line += ",\"token\":\"" + server.token + "\",\"exe\":\"";
  tools_json_escape(line, tools_executable_path());
  line += "\",\"quorvex\":\"";
  line += kVersion;
  line += "\"}\n";
  return line;
}

}  // namespace

std::string tools_random_hex(size_t n) {
  std::vector<uint32_t> values(n);
  auto* bytes = reinterpret_cast<unsigned char*>(values.data());
  size_t want = n * sizeof(uint32_t), got = 0;
  while (got < want) {
    ssize_t r = ::getrandom(bytes + got, want - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return {};  // never fall back to a guessable secret
    got += size_t(r);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (uint32_t v : values) {
    out.push_back(kHex[(v >> 4) & 15]);
    out.push_back(kHex[v & 15]);
  }
  return out;
}

std::string tools_discovery_dir() {
  char const* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir + "quorvex-tools";
}

std::string tools_executable_path() {
  char buf[512];
  ssize_t n = ::readlink("/proc/self/exe", buf, 511);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string tools_write_discovery_file(ToolsServer const& server) {
  std::string dir = tools_discovery_dir();
  ::mkdir(dir.c_str(), 0700);  // an existing directory is fine if it passes the checks below
  std::string name = std::to_string(::getpid()) + ".json";
  std::string path = dir + "/" + name;
  int dfd = open_private_dir(dir);
  bool written = dfd >= 0 && write_private_file(dfd, name, discovery_line(server));
  if (dfd >= 0) ::close(dfd);
  if (!written) {
    std::fprintf(stderr, "[tools] cannot write discovery file '%s'\n", path.c_str());
    std::fflush(stderr);
    return {};
  }
  return path;
}

}  // namespace quorvex::detail
