// Stands in for the viewer in launch tests: records its arguments and the descriptors it
// inherited into the file named by QUORVEX_STUB_VIEWER_OUT, then exits.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  char const* out = std::getenv("QUORVEX_STUB_VIEWER_OUT");
  if (!out) return 2;
  std::string text;
  for (int i = 0; i < argc; ++i) text += std::string("arg ") + argv[i] + "\n";
  if (DIR* dir = opendir("/proc/self/fd")) {
    int own = dirfd(dir);
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      int fd = std::atoi(e->d_name);
      if (fd > 2 && fd != own) text += "fd " + std::to_string(fd) + "\n";
    }
    closedir(dir);
  }
  // Written under a temporary name and renamed, so the test never reads half a file.
  std::string temp = std::string(out) + ".part";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return 3;
  std::fputs(text.c_str(), f);
  std::fclose(f);
  return std::rename(temp.c_str(), out) == 0 ? 0 : 4;
}
