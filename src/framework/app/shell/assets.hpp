// Asset loading for the application shell: the resource loader over the asset folders, with
// the compiled-in framework files as its fallback.
//
// Confinement. A document names its stylesheets, fonts and images by relative paths; the folder
// loader serves only files inside the configured asset folders. A path is first taken lexically:
// absolute paths, paths that climb out of the folder with "..", paths with a NUL byte and URLs
// with a scheme are refused. Then the file's real path (every symbolic link resolved) must lie
// inside the real path of one of the folders: a link that stays inside is followed, one that
// leads out is refused. A folder may itself be a link; whoever configured it chose where it
// leads. A folder named with a NUL byte is refused. Only regular files are read (never FIFOs,
// devices or directories, which could block or never end), and at most kMaxAssetBytes of them.
//
// Errors. Every refusal and every missing, unreadable, empty or oversized file answers an empty
// string, which the document treats as a missing resource. Refusals of a path and oversized
// files are logged as warnings, so that a page that names its assets wrongly can be told apart
// from a missing file. Only exhausted memory throws.
//
// Budget. Within one load (a page load, or one rendered frame fetching fonts and images) every
// resolved asset is read once, however often the page names it, and the bytes all of its
// references are handed together stay within a budget (App::Config::asset_budget_bytes): the
// first asset past it and everything after it in that load are refused, and one warning says
// so. Requests outside a load (the developer tools asking for a stylesheet) pass through.
//
// Threads. The folder loader keeps no mutable state: any thread may call it at the same time.
// AssetLoads guards its own state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvex::detail {

using ResourceLoader = std::function<std::string(std::string_view)>;

inline constexpr uint64_t kMaxAssetBytes = uint64_t(64) << 20;

// Whether a URL may name a local file: not empty, no "://" and no "data:" prefix.
bool local_asset_url(std::string_view url);

// The path `url` names inside an asset folder, in lexically normal form; empty when the path is
// absolute, leaves the folder, names the folder itself or holds a NUL byte.
std::optional<std::filesystem::path> confined_asset_path(std::string_view url);

// The whole file when it is a regular file of at most `limit` bytes; empty otherwise.
std::string read_file(std::filesystem::path const& path, uint64_t limit = kMaxAssetBytes);

// A read of a confined path from folders: the first non-empty file wins. `outside` tells that
// the path named a file whose real path leads out of every folder (refused).
struct ConfinedRead {
  std::string bytes;
  bool outside = false;
};

// `relative` (as confined_asset_path gives it) looked up in each folder in order, serving only
// files whose real path lies inside the real path of one of the folders. Folders are resolved
// at each call (relative ones against the current directory); missing ones are skipped.
ConfinedRead read_confined(std::vector<std::filesystem::path> const& folders, std::filesystem::path const& relative);

// The folders as paths, without those that hold a NUL byte: the file system would read such a
// path only up to the NUL, a wider folder than the one named. Each one left out is logged as a
// warning "[quorvex] <who>: refused asset folder (a path with a NUL byte)".
std::vector<std::filesystem::path> usable_asset_folders(std::vector<std::string> const& folders, std::string_view who);

// Serves local URLs from the folders, first non-empty file wins; no folders means ".". Folders
// with a NUL byte are left out (usable_asset_folders); when none is left it serves nothing.
ResourceLoader make_asset_resource_loader(std::vector<std::string> folders);

// Asks `loader` first and the compiled-in framework files when it answers nothing.
ResourceLoader with_bundle_fallback(ResourceLoader loader);

// The loads of one App: the bytes handed out in the current load and what it has read.
class AssetLoads {
 public:
  explicit AssetLoads(uint64_t budget) : budget_(budget) {}

  // A load starts with nothing read and nothing handed out; nested loads join the outer one.
  void begin();
  // The end of the outermost load drops what it read.
  void end();
  // Serves `url` through `loader`: once per load for each resolved asset, within the budget.
  std::string fetch(std::string_view url, ResourceLoader const& loader);

 private:
  std::mutex mutex_;
  uint64_t budget_;  // 0: no limit
  int depth_ = 0;
  uint64_t served_ = 0;
  bool exhausted_ = false;  // refused once: the load gets nothing more
  std::unordered_map<std::string, std::shared_ptr<std::string const>> read_;
};

// `loader` with the loads' once-per-load reads and budget in front of it.
ResourceLoader with_load_budget(ResourceLoader loader, std::shared_ptr<AssetLoads> loads);

}  // namespace quorvex::detail
