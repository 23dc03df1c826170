// Runs a fuzz target's entry point over files of inputs, each file one input, and over every file
// of the folders given (sorted by name, not recursing), as libFuzzer replays a corpus. The normal
// build links every target with this driver instead of libFuzzer, and CTest runs each over its
// seeds: a target that no longer compiles, or a seed that now crashes, fails the build or a test.
// Exit status 0 when every input ran; 2 when a path cannot be read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size);

namespace {

namespace fs = std::filesystem;

// The paths to run: the path itself, or a folder's regular files in name order.
bool collect(fs::path const& path, std::vector<fs::path>& out) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    out.push_back(path);
    return true;
  }
  if (!fs::is_directory(path, ec)) return false;
  std::vector<fs::path> files;
  for (fs::directory_entry const& entry : fs::directory_iterator(path, ec))
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  out.insert(out.end(), files.begin(), files.end());
  return !ec;
}

bool run_one(fs::path const& path) {
  std::error_code ec;
  uintmax_t const size = fs::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) return false;
  // Exactly the input's bytes in a buffer of their own, as libFuzzer passes them, so that the
  // sanitizers catch a read past the end.
  std::vector<uint8_t> input(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(input.data()), std::streamsize(input.size()))) return false;
  LLVMFuzzerTestOneInput(input.data(), input.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!collect(argv[i], inputs)) {
      std::fprintf(stderr, "replay: cannot read %s\n", argv[i]);
      return 2;
    }
  }
  for (fs::path const& path : inputs) {
    if (!run_one(path)) {
      std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
      return 2;
    }
  }
  std::printf("replay: %zu inputs ran\n", inputs.size());
  return 0;
}
