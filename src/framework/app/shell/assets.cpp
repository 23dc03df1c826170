// The folder loader, its path confinement, the file reader and the bundle fallback.
#include "framework/app/shell/assets.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "quorvex/log.hpp"
#include "quorvex/pellax.hpp"

namespace quorvex::detail {

namespace {

void warn(std::string_view what, std::string_view url) {
  std::string text = "[quorvex] asset ";
  text.append(what).append(": ").append(url);
  log(LogLevel::Warn, text);
}

// Closes the descriptor on every way out of read_file.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool append_all(int fd, uint64_t limit, std::string& out) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t const n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The file may have grown since it was measured.
    if (out.size() + size_t(n) > limit) return false;
    out.append(buffer, size_t(n));
  }
}

}  // namespace

bool local_asset_url(std::string_view url) {
  if (url.empty()) return false;
  if (url.size() <= 2) return true;
  if (url.find("://") != std::string_view::npos) return false;
  return !url.starts_with("data:");
}

std::optional<std::filesystem::path> confined_asset_path(std::string_view url) {
  if (url.empty() || url.find('\0') != std::string_view::npos) return std::nullopt;
  std::filesystem::path const path(url);
  if (path.has_root_directory() || path.has_root_name()) return std::nullopt;
  std::filesystem::path normal = path.lexically_normal();
  // A normal relative path climbs only at its start, so its first element tells.
  if (normal.empty() || *normal.begin() == ".." || normal == ".") return std::nullopt;
  return normal;
}

std::string read_file(std::filesystem::path const& path, uint64_t limit) {
  // Non-blocking, so that opening a FIFO returns at once; it is refused below anyway.
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.fd < 0) return {};
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return {};
  if (uint64_t(info.st_size) > limit) {
    warn("larger than the limit", path.native());
    return {};
  }
  std::string bytes;
  bytes.reserve(size_t(info.st_size));
  if (!append_all(file.fd, limit, bytes)) return {};
  return bytes;
}

namespace {

// The real paths of the folders that exist, links resolved.
std::vector<std::filesystem::path> real_folders(std::vector<std::filesystem::path> const& folders) {
  std::vector<std::filesystem::path> real;
  real.reserve(folders.size());
  for (std::filesystem::path const& folder : folders) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(folder, error);
    if (!error) real.push_back(std::move(resolved));
  }
  return real;
}

// Whether the real path `path` lies inside the real path `folder` (compared by element, so
// "/a/bc" is not inside "/a/b").
bool inside(std::filesystem::path const& path, std::filesystem::path const& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

}  // namespace

ConfinedRead read_confined(std::vector<std::filesystem::path> const& folders, std::filesystem::path const& relative) {
  std::vector<std::filesystem::path> const roots = real_folders(folders);
  ConfinedRead read;
  for (std::filesystem::path const& root : roots) {
    std::error_code error;
    std::filesystem::path const real = std::filesystem::canonical(root / relative, error);
    if (error) continue;  // missing, or a link to nowhere
    bool const allowed =
        std::any_of(roots.begin(), roots.end(), [&](std::filesystem::path const& r) { return inside(real, r); });
    if (!allowed) {
      read.outside = true;
      continue;
    }
    read.bytes = read_file(real);
    if (!read.bytes.empty()) break;
  }
  return read;
}

std::vector<std::filesystem::path> usable_asset_folders(std::vector<std::string> const& folders, std::string_view who) {
  std::vector<std::filesystem::path> usable;
  usable.reserve(folders.size());
  for (std::string const& folder : folders) {
    if (folder.find('\0') == std::string::npos) {
      usable.emplace_back(folder);
      continue;
    }
    std::string text = "[quorvex] ";
    text.append(who).append(": refused asset folder (a path with a NUL byte)");
    log(LogLevel::Warn, text);
  }
  return usable;
}

ResourceLoader make_asset_resource_loader(std::vector<std::string> folders) {
  // Refused folders are not replaced by ".": that would serve a folder nobody named.
  std::vector<std::filesystem::path> roots =
      folders.empty() ? std::vector<std::filesystem::path>{"."} : usable_asset_folders(folders, "App");
  return [roots = std::move(roots)](std::string_view url) -> std::string {
    if (!local_asset_url(url)) return {};
    std::optional<std::filesystem::path> const relative = confined_asset_path(url);
    if (!relative) {
      warn("outside the asset folders", url);
      return {};
    }
    ConfinedRead read = read_confined(roots, *relative);
    if (read.bytes.empty() && read.outside) warn("outside the asset folders", url);
    return std::move(read.bytes);
  };
}

ResourceLoader with_bundle_fallback(ResourceLoader loader) {
  return [loader = std::move(loader)](std::string_view url) -> std::string {
    std::string bytes = loader ? loader(url) : std::string();
    if (!bytes.empty()) return bytes;
    // The framework stylesheet names its fonts as "frameworks/css/../fonts/...": compare the
    // normal form of a path with the bundle's own paths.
    std::optional<std::filesystem::path> const relative = confined_asset_path(url);
    return relative ? pellax::load(relative->generic_string()) : pellax::load(url);
  };
}

void AssetLoads::begin() {
  std::lock_guard lock(mutex_);
  if (depth_++ > 0) return;
  served_ = 0;
  exhausted_ = false;
  read_.clear();
}

void AssetLoads::end() {
  std::lock_guard lock(mutex_);
  if (depth_ > 0 && --depth_ == 0) read_.clear();
}

std::string AssetLoads::fetch(std::string_view url, ResourceLoader const& loader) {
  std::unique_lock lock(mutex_);
  if (depth_ == 0) {
    lock.unlock();
    return loader ? loader(url) : std::string();
  }
  if (exhausted_) return {};
  // Names that differ only lexically ("a.css", "./a.css", "css/../a.css") are one asset.
  std::optional<std::filesystem::path> const normal = confined_asset_path(url);
  std::string key = normal ? normal->generic_string() : std::string(url);
  std::shared_ptr<std::string const> bytes;
  if (auto it = read_.find(key); it != read_.end()) {
    bytes = it->second;
  } else {
    // Read without the lock: a loader may take its time.
    lock.unlock();
    bytes = std::make_shared<std::string const>(loader ? loader(url) : std::string());
    lock.lock();
  }
  if (bytes->empty()) return {};
  if (budget_ != 0 && (exhausted_ || bytes->size() > budget_ - served_)) {
    if (!std::exchange(exhausted_, true)) {
      std::string text = "[quorvex] asset budget of ";
      text.append(std::to_string(budget_)).append(" bytes for one load used up: refused ").append(url);
      text.append(" and every asset after it");
      log(LogLevel::Warn, text);
    }
    return {};
  }
  served_ += bytes->size();
  read_.emplace(std::move(key), bytes);  // only what was served is kept, so at most the budget
  return *bytes;
}

ResourceLoader with_load_budget(ResourceLoader loader, std::shared_ptr<AssetLoads> loads) {
  return [loader = std::move(loader), loads = std::move(loads)](std::string_view url) -> std::string {
    return loads ? loads->fetch(url, loader) : loader ? loader(url) : std::string();
  };
}

}  // namespace quorvex::detail
