// The process's resident memory as the kernel reports it, for the peak-memory benchmarks.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace quorvex::bench {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when unreadable.
inline double status_bytes(std::string_view field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 && line[field.size()] == ':')
      return std::stod(line.substr(field.size() + 1)) * 1024.0;
  return 0;
}

// The peak resident size (VmHWM) starts again from the current one.
inline void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace quorvex::bench
