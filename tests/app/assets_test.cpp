// The asset loader: which URLs reach the file system, confinement to the asset folders, what
// kinds of files are read, the search order, the bundle fallback and the budget of a load.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "framework/app/shell/assets.hpp"
#include "quorvex/pellax.hpp"
#include "stderr_capture.hpp"

namespace quorvex::detail {
namespace {

namespace fs = std::filesystem;

TEST(AssetUrl, OnlyPlainPathsAreLocal) {
  struct Case {
    char const* url;
    bool local;
  };
  for (Case c : {Case{"", false},
                 {"a", true},
                 {"ab", true},
                 {"C:", true},
                 {"style.css", true},
                 {"img/logo.png", true},
                 {"c:foo.css", true},
                 {"https://example.org/a.css", false},
                 {"file:///etc/passwd", false},
                 {"x://", false},
                 {"data:text/css,body{}", false},
                 {"data:", false},
                 {"data", true},
                 {"dat", true}})
    EXPECT_EQ(local_asset_url(c.url), c.local) << c.url;
}

TEST(AssetUrl, ConfinedPathsStayInsideTheFolder) {
  struct Case {
    char const* url;
    char const* path;  // null: refused
  };
  for (Case c : {Case{"style.css", "style.css"},
                 {"./css/a.css", "css/a.css"},
                 {"css//a.css", "css/a.css"},
                 {"frameworks/css/../fonts/icons.ttf", "frameworks/fonts/icons.ttf"},
                 {"a/b/../../c", "c"},
                 {"../secret", nullptr},
                 {"a/../../secret", nullptr},
                 {"css/../../../etc/passwd", nullptr},
                 {"..", nullptr},
                 {".", nullptr},
                 {"a/..", nullptr},
                 {"/etc/passwd", nullptr},
                 {"//host/x", nullptr},
                 {"", nullptr}}) {
    auto const got = confined_asset_path(c.url);
    if (c.path)
      EXPECT_EQ(got ? got->generic_string() : "<refused>", c.path) << c.url;
    else
      EXPECT_FALSE(got) << c.url << " -> " << got->generic_string();
  }
  using namespace std::string_view_literals;
  EXPECT_FALSE(confined_asset_path("ok.css\0/../../../etc/passwd"sv));
}

// A fresh folder as the current directory, with a file outside the asset folder beside it.
class AssetFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quorvex-assets-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    old_cwd_ = fs::current_path();
    fs::create_directories(base_ / "app" / "assets" / "css");
    fs::current_path(base_ / "app");
    write("../secret.txt", "top secret");
    write(absolute_file(), "absolute");
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(base_);
  }
  // An absolute path of this test's own (other test programs may run at the same time).
  std::string absolute_file() const { return (base_ / "absolute.txt").string(); }
  static void write(fs::path const& path, std::string const& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  fs::path base_, old_cwd_;
};

TEST_F(AssetFolders, FirstFolderWithANonEmptyFileWins) {
  write("assets/a.css", "from assets");
  write("a.css", "from cwd");
  write("b.css", "only cwd");
  write("assets/empty.css", "");
  write("empty.css", "cwd after empty");
  ResourceLoader load = make_asset_resource_loader({"assets", "."});
  EXPECT_EQ(load("a.css"), "from assets");
  EXPECT_EQ(load("b.css"), "only cwd");
  EXPECT_EQ(load("empty.css"), "cwd after empty");  // an empty file counts as missing
  EXPECT_EQ(load("missing.css"), "");
  EXPECT_EQ(load("assets/css/../a.css"), "from assets");
}

TEST_F(AssetFolders, NoFoldersMeansTheCurrentDirectory) {
  write("c.css", "here");
  EXPECT_EQ(make_asset_resource_loader({})("c.css"), "here");
  EXPECT_EQ(make_asset_resource_loader({})("c"), "");  // one-character names are file names
  write("c", "short");
  EXPECT_EQ(make_asset_resource_loader({})("c"), "short");
}

TEST_F(AssetFolders, EscapesAndAbsolutePathsAreRefused) {
  ResourceLoader load = make_asset_resource_loader({"assets", "."});
  for (std::string const& url :
       {std::string("../secret.txt"), std::string("assets/../../secret.txt"), std::string("./../secret.txt"),
        std::string("css/../../../secret.txt"), absolute_file(), std::string("/etc/hostname")})
    EXPECT_EQ(load(url), "") << url;
  // The files are there: only the loader refuses them.
  EXPECT_EQ(read_file("../secret.txt"), "top secret");
  EXPECT_EQ(read_file(absolute_file()), "absolute");
}

TEST_F(AssetFolders, SchemesAndDataUrlsNeverTouchTheFileSystem) {
  fs::create_directories("https:/example.org");
  write("https:/example.org/a.css", "not me");
  write("data:text", "nor me");
  ResourceLoader load = make_asset_resource_loader({"."});
  EXPECT_EQ(load("https://example.org/a.css"), "");
  EXPECT_EQ(load("data:text"), "");
}

TEST_F(AssetFolders, OnlyRegularFilesAreRead) {
  ASSERT_EQ(::mkfifo("assets/pipe.css", 0600), 0);
  fs::create_symlink("/dev/zero", "assets/zero.css");
  fs::create_symlink("/dev/null", "assets/null.css");
  fs::create_directories("assets/dir.css");
  write("assets/real.css", "real");
  fs::create_symlink("real.css", "assets/link.css");
  ResourceLoader load = make_asset_resource_loader({"assets"});
  // A FIFO without a writer would block a plain open, and /dev/zero never ends: both must come
  // back at once.
  auto answers = std::async(std::launch::async,
                            [&] { return load("pipe.css") + load("zero.css") + load("null.css") + load("dir.css"); });
  ASSERT_EQ(answers.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the loader blocked";
  EXPECT_EQ(answers.get(), "");
  EXPECT_EQ(load("link.css"), "real");  // a link to a regular file inside is followed
  EXPECT_EQ(read_file("/dev/zero"), "");
}

// Confinement follows the real path: a link is served when it lands inside one of the folders,
// refused (with a warning) when it leads out, whatever the lexical path says.
TEST_F(AssetFolders, LinksAreServedOnlyWhenTheyLandInsideAFolder) {
  write("assets/css/real.css", "inside");
  write("b.css", "the working folder's");
  fs::create_symlink("css/real.css", "assets/near.css");
  fs::create_symlink(base_ / "app" / "assets" / "css", "assets/styles");  // an absolute link, inside
  fs::create_symlink("..", "assets/up");                                  // out, and back in below
  fs::create_symlink("../../secret.txt", "assets/secret.css");
  fs::create_symlink(absolute_file(), "assets/absolute.css");
  fs::create_symlink(base_, "assets/base");
  fs::create_symlink("../b.css", "assets/cwd.css");  // inside the second folder only
  fs::create_symlink("assets", "linked");            // a folder that is itself a link
  struct Case {
    std::vector<std::string> folders;
    char const* url;
    char const* bytes;
    bool warned;
  };
  std::vector<std::string> const assets{"assets"}, both{"assets", "."}, linked{"linked"};
  for (Case const& c : {Case{assets, "near.css", "inside", false},
                        {assets, "styles/real.css", "inside", false},
                        {assets, "up/assets/css/real.css", "inside", false},
                        {assets, "secret.css", "", true},
                        {assets, "absolute.css", "", true},
                        {assets, "base/secret.txt", "", true},
                        {assets, "up/b.css", "", true},
                        {assets, "cwd.css", "", true},
                        {both, "cwd.css", "the working folder's", false},
                        {both, "secret.css", "", true},
                        {linked, "css/real.css", "inside", false},
                        {linked, "secret.css", "", true},
                        {assets, "missing.css", "", false}}) {
    ResourceLoader const load = make_asset_resource_loader(c.folders);
    std::string bytes;
    std::string const err = test::capture_stderr([&] { bytes = load(c.url); });
    EXPECT_EQ(bytes, c.bytes) << c.url << " in " << c.folders.size() << " folder(s)";
    EXPECT_EQ(err.find("outside the asset folders") != std::string::npos, c.warned) << c.url << ": " << err;
  }
}

TEST_F(AssetFolders, FilesAboveTheLimitAreRefused) {
  write("assets/big.bin", std::string(1000, 'x'));
  EXPECT_EQ(read_file("assets/big.bin", 999), "");
  EXPECT_EQ(read_file("assets/big.bin", 1000).size(), 1000u);
}

TEST_F(AssetFolders, BundleFallbackAsksTheLoaderFirst) {
  write("assets/app.css", "mine");
  ResourceLoader load = with_bundle_fallback(make_asset_resource_loader({"assets"}));
  EXPECT_EQ(load("app.css"), "mine");
  // A path that neither a folder nor the bundle serves stays missing; a bundle path is served,
  // also in the form the framework stylesheet's relative URLs take.
  EXPECT_EQ(load("frameworks/css/pellax.min.css"), "");
  std::string const sheet = pellax::load("frameworks/css/pellax-css-0.6.2.bundle.min.css");
  ASSERT_FALSE(sheet.empty());
  EXPECT_EQ(load("frameworks/css/pellax-css-0.6.2.bundle.min.css"), sheet);
  EXPECT_EQ(load("frameworks/fonts/../css/pellax-css-0.6.2.bundle.min.css"), sheet);
  EXPECT_EQ(load("https://example.org/x.css"), "");
  // A folder file wins over the bundle's path.
  fs::create_directories("assets/frameworks/css");
  write("assets/frameworks/css/pellax.min.css", "override");
  EXPECT_EQ(load("frameworks/css/pellax.min.css"), "override");
  // An application loader is asked as it is, without confinement.
  ResourceLoader custom = with_bundle_fallback([](std::string_view url) { return std::string(url); });
  EXPECT_EQ(custom("/anything"), "/anything");
  EXPECT_EQ(with_bundle_fallback(nullptr)("x.css"), "");
}

// Within a load each asset is read once, however it is named, and the references together stay
// within the budget: the first past it is refused with one warning, and so is all that follows.
TEST_F(AssetFolders, ALoadReadsEachAssetOnceWithinItsBudget) {
  write("assets/a.css", std::string(100, 'a'));
  write("assets/b.css", std::string(10, 'b'));
  int reads = 0;
  ResourceLoader const folder = make_asset_resource_loader({"assets"});
  auto loads = std::make_shared<AssetLoads>(250);
  ResourceLoader const load = with_load_budget([&](std::string_view url) { return ++reads, folder(url); }, loads);

  EXPECT_EQ(load("a.css").size(), 100u);  // outside a load: straight through, every time
  EXPECT_EQ(load("a.css").size(), 100u);
  EXPECT_EQ(reads, 2);

  reads = 0;
  std::string err = test::capture_stderr([&] {
    loads->begin();
    EXPECT_EQ(load("a.css").size(), 100u);
    EXPECT_EQ(load("./a.css").size(), 100u);
    EXPECT_EQ(load("css/../a.css"), "");  // 300 bytes would pass the budget of 250
    EXPECT_EQ(load("b.css"), "");         // it would fit, but the load is over its budget
    EXPECT_EQ(load("missing.css"), "");
    loads->end();
  });
  EXPECT_EQ(reads, 1);
  size_t const at = err.find("asset budget of 250 bytes for one load used up: refused css/../a.css");
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find("asset budget", at + 1), std::string::npos) << "one line per load: " << err;

  // The next load starts afresh and reads again.
  loads->begin();
  loads->begin();  // a nested load joins the outer one
  EXPECT_EQ(load("b.css").size(), 10u);
  loads->end();
  EXPECT_EQ(load("b.css").size(), 10u);
  EXPECT_EQ(load("a.css").size(), 100u);
  EXPECT_EQ(load("a.css").size(), 100u);
  EXPECT_EQ(load("a.css"), "");
  loads->end();
  EXPECT_EQ(reads, 3);
}

TEST_F(AssetFolders, ABudgetOfZeroHasNoLimit) {
  write("assets/a.css", std::string(1000, 'a'));
  auto loads = std::make_shared<AssetLoads>(0);
  ResourceLoader const load = with_load_budget(make_asset_resource_loader({"assets"}), loads);
  loads->begin();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(load("a.css").size(), 1000u);
  loads->end();
}

}  // namespace
}  // namespace quorvex::detail
