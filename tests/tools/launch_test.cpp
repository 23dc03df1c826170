// Starting the viewer, with a stub program in its place: arguments, debounce, the trust checks,
// PATH handling, descriptors, reaping and failed starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools_fixture.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;
namespace fs = std::filesystem;

// Starts a stub program in place of the viewer and checks when a start happens, which files
// qualify and what is left behind. The fixture gives each test a fresh temporary folder with a
// copy of the stub, points the environment at it and clears the time stamp that limits repeated
// starts. The stub writes its arguments to an output file, so that file's appearance is the sign
// of a start. Other tests call the lookup and trust functions directly on folders and modes they
// set up. Environment, working directory and stamp belong to the whole process, so they are reset
// or restored between tests.
bool no_child_left() {
  int status = 0;
  // With WNOHANG, waitpid returns 0 while a child still runs and a pid for one that has ended but
  // was not yet collected. Only -1 with ECHILD means that there is no child at all.
  return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

class ToolsLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    tmpdir_ = fresh_tools_dir(test_name());
    ::setenv("TMPDIR", tmpdir_.c_str(), 1);
    fs::create_directories(tmpdir_ / "bin");
    viewer_ = (tmpdir_ / "bin" / "quorvextools").string();
    // Mode 0700 keeps the copy acceptable to the trust checks, so a test that wants a refusal must
    // change something.
    install(QUORVEX_STUB_VIEWER, viewer_, 0700);
    out_ = (tmpdir_ / "viewer.out").string();
    ::setenv("QUORVEX_STUB_VIEWER_OUT", out_.c_str(), 1);
    // getenv may return null, which must not be assigned to a string; an unset PATH is therefore
    // remembered as empty.
    char const* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    // Keeps a launch in an earlier test from causing the first one here to be ignored as a repeat.
    detail::tools_launch_stamp().store(0);
  }
  void TearDown() override {
    // A launch also starts the server, so it is stopped here before the environment is put back.
    tools_shutdown();
    ::unsetenv("QUORVEX_TOOLS_EXE");
    ::unsetenv("QUORVEX_STUB_VIEWER_OUT");
    ::unsetenv("TMPDIR");
    ::setenv("PATH", saved_path_.c_str(), 1);
  }

  // Sets the mode after copying, so it is exact whatever the source's mode or the umask. An
  // existing target is replaced, which lets a test reuse one path.
  static void install(std::string const& from, std::string const& to, mode_t mode) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    ::chmod(to.c_str(), mode);
  }

  // The launch's stderr, with the debounce reset so that the call is not ignored.
  std::string launch(bool& result) {
    detail::tools_launch_stamp().store(0);
    ::testing::internal::CaptureStderr();
    result = tools_open_devtools();
    return ::testing::internal::GetCapturedStderr();
  }

  std::string pid_text() const { return std::to_string(::getpid()); }

  fs::path tmpdir_;
  std::string viewer_, out_, saved_path_;
};

TEST_F(ToolsLaunch, TheViewerGetsThePidAndNothingElse) {
  ::setenv("QUORVEX_TOOLS_EXE", viewer_.c_str(), 1);
  int inheritable = ::open("/dev/null", O_RDONLY);  // a host descriptor without close-on-exec
  ASSERT_GE(inheritable, 0);
  ASSERT_FALSE(tools_active());
  bool ok = false;
  std::string err = launch(ok);
  ::close(inheritable);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(tools_active());  // the launch started the server first
  EXPECT_NE(err.find("[tools] devtools opening: " + viewer_ + " --pid " + pid_text() + "\n"), std::string::npos) << err;
  ASSERT_TRUE(wait_until([&] { return fs::exists(out_); }));
  // The comparison is exact, so anything the stub reports besides its three arguments fails the
  // test.
  EXPECT_EQ(read_text_file(out_), "arg " + viewer_ + "\narg --pid\narg " + pid_text() + "\n");
  // The viewer must not remain as a child of this process, neither running nor ended and
  // uncollected.
  EXPECT_TRUE(no_child_left());
}

TEST_F(ToolsLaunch, CallsWithinTwoSecondsOfTheLastAreIgnored) {
  ::setenv("QUORVEX_TOOLS_EXE", viewer_.c_str(), 1);
  bool ok = false;
  launch(ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(wait_until([&] { return fs::exists(out_); }));
  // Removes the trace of the first start, so that the file's return marks a second one.
  fs::remove(out_);
  EXPECT_TRUE(tools_open_devtools());  // ignored, and the stamp moves
  auto& stamp = detail::tools_launch_stamp();
  // Moves the stamp into the past instead of waiting, which makes the last call look 1900 ms old.
  stamp.store(stamp.load() - 1900);
  EXPECT_TRUE(tools_open_devtools());  // 1900 ms after the previous call: still ignored
  // Gives a start that should not have happened time to write its file before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(out_));
  // The ignored call renewed the stamp, so it has to be moved back again; with the pause above,
  // the last call is now over 2000 ms old.
  stamp.store(stamp.load() - 2000);
  EXPECT_TRUE(tools_open_devtools());
  EXPECT_TRUE(wait_until([&] { return fs::exists(out_); }));
}

TEST_F(ToolsLaunch, OnlyTrustedFilesQualify) {
  struct Case {
    char const* name;
    mode_t mode;
    bool trusted;
  };
  Case const cases[] = {
      {"owner only", 0700, true},
      {"readable and runnable by all", 0755, true},
      {"writable by the group", 0770, false},
      {"writable by others", 0703, false},
      {"not executable", 0600, false},
  };
  std::string candidate = (tmpdir_ / "candidate").string();
  for (Case const& c : cases) {
    install(QUORVEX_STUB_VIEWER, candidate, c.mode);
    EXPECT_EQ(detail::tools_viewer_trusted(candidate), c.trusted) << c.name;
  }
  // A folder usually has its execute bits set, so the mode alone would not rule it out.
  EXPECT_FALSE(detail::tools_viewer_trusted(tmpdir_.string()));  // a directory
  EXPECT_FALSE(detail::tools_viewer_trusted((tmpdir_ / "missing").string()));
  // Only root may give a file to another user, so this part is skipped for others. The stub is
  // installed afresh because the last case left it not executable, which would be refused for that
  // reason already.
  if (::geteuid() == 0) {
    install(QUORVEX_STUB_VIEWER, candidate, 0700);
    ASSERT_EQ(::chown(candidate.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(detail::tools_viewer_trusted(candidate)) << "owned by another user";
  }
}

TEST_F(ToolsLaunch, AnUntrustedOverrideIsNotStarted) {
  ::chmod(viewer_.c_str(), 0777);
  ::setenv("QUORVEX_TOOLS_EXE", viewer_.c_str(), 1);
  ::setenv("PATH", (tmpdir_ / "empty").c_str(), 1);
  // Starts out true, so that false can only come from the launch.
  bool ok = true;
  std::string err = launch(ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(err.find("[tools] devtools viewer not found"), std::string::npos) << err;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(out_));
  EXPECT_TRUE(no_child_left());
}

TEST_F(ToolsLaunch, RelativePathEntriesAreSkipped) {
  fs::path cwd = fs::current_path();
  fs::current_path(tmpdir_);  // so that the relative entries below would name the viewer
  // An empty entry, as before or after a lone colon, traditionally means the current folder and
  // must be skipped like the named relative ones.
  for (char const* path : {"bin", "./bin", ":bin", "bin:", "."}) {
    ::setenv("PATH", path, 1);
    EXPECT_EQ(detail::tools_find_on_path("quorvextools"), "") << path;
  }
  // From inside this folder the empty entry between the two colons would reach the viewer as well;
  // the absolute path expected below comes from the last entry.
  fs::current_path(tmpdir_ / "bin");
  ::setenv("PATH", ("rel::" + (tmpdir_ / "bin").string()).c_str(), 1);
  EXPECT_EQ(detail::tools_find_on_path("quorvextools"), viewer_);
  // Without an override, the launch falls back to PATH and starts what it finds there.
  bool ok = false;
  std::string err = launch(ok);
  // The working directory is shared by the whole process and TearDown does not restore it, so this
  // comes before the checks.
  fs::current_path(cwd);
  EXPECT_TRUE(ok) << err;
  EXPECT_TRUE(wait_until([&] { return fs::exists(out_); }));
}

TEST_F(ToolsLaunch, AStartThatFailsIsReported) {
  // The file passes as an executable by its mode, but its content cannot be run, so the failure
  // comes only at the start itself.
  std::string broken = (tmpdir_ / "broken").string();
  std::ofstream(broken) << "not a program";
  ::chmod(broken.c_str(), 0700);
  ::setenv("QUORVEX_TOOLS_EXE", broken.c_str(), 1);
  bool ok = true;
  std::string err = launch(ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(err.find("[tools] devtools viewer not found"), std::string::npos) << err;
  // The opening message must not appear for a start that failed.
  EXPECT_EQ(err.find("devtools opening"), std::string::npos);
  EXPECT_TRUE(no_child_left());
}

TEST_F(ToolsLaunch, SearchBesideTheExecutable) {
  // exe directory a1/.../a9/bin; its ancestors a9 (1st) up to a2 (8th).
  fs::path top = tmpdir_ / "tree";
  fs::path exe_dir = top;
  for (int i = 1; i <= 9; ++i) exe_dir /= "a" + std::to_string(i);
  exe_dir /= "bin";
  fs::create_directories(exe_dir);
  std::string exe = (exe_dir / "app").string();
  // Level 0 is the executable's own folder, level 1 is a9, level 7 is a3 and level 8 is a2.
  auto ancestor = [&](int level) {
    fs::path p = exe_dir;
    for (int i = 0; i < level; ++i) p = p.parent_path();
    return p;
  };
  EXPECT_EQ(detail::tools_find_viewer_from(exe), "");

  fs::path eighth = ancestor(8) / "quorvextools";
  install(QUORVEX_STUB_VIEWER, eighth.string(), 0700);
  EXPECT_EQ(detail::tools_find_viewer_from(exe), "") << "the eighth ancestor is not searched";

  fs::path seventh = ancestor(7) / "quorvextools";
  install(QUORVEX_STUB_VIEWER, seventh.string(), 0700);
  EXPECT_EQ(detail::tools_find_viewer_from(exe), seventh.string());

  // A viewer in the build tree's subfolder, two levels up, wins over the one seven levels up
  // because it is nearer.
  fs::path build_tree = ancestor(2) / "tools" / "quorvextools";
  fs::create_directories(build_tree);
  install(QUORVEX_STUB_VIEWER, (build_tree / "quorvextools").string(), 0700);
  EXPECT_EQ(detail::tools_find_viewer_from(exe), (build_tree / "quorvextools").string());

  // Neither path has a parent folder to search from, so the result is empty.
  EXPECT_EQ(detail::tools_find_viewer_from("/app"), "");
  EXPECT_EQ(detail::tools_find_viewer_from(""), "");
}

// A link, even one to a trusted viewer, is refused: another user could have planted it, or may
// turn it elsewhere between the check and the start.
TEST_F(ToolsLaunch, SymbolicLinksAreRefused) {
  // The link sits beside the real viewer and points to it, so folder, owner and target are all
  // acceptable and only its being a link can cause the refusal.
  fs::path const link = tmpdir_ / "bin" / "linked";
  fs::create_symlink(viewer_, link);
  EXPECT_FALSE(detail::tools_viewer_trusted(link.string()));
  ::setenv("QUORVEX_TOOLS_EXE", link.c_str(), 1);
  EXPECT_NE(detail::tools_find_viewer(), link.string());
  // Beside an executable: a link named like the viewer is passed over.
  fs::create_directories(tmpdir_ / "app" / "bin");
  fs::create_symlink(viewer_, tmpdir_ / "app" / "quorvextools");
  EXPECT_EQ(detail::tools_find_viewer_from((tmpdir_ / "app" / "bin" / "exe").string()), "");
  // A link among the folders above is resolved: the viewer is started by its real path.
  fs::create_directory_symlink(tmpdir_ / "bin", tmpdir_ / "via");
  EXPECT_EQ(detail::tools_trusted_viewer((tmpdir_ / "via" / "quorvextools").string()), viewer_);
}

TEST_F(ToolsLaunch, FoldersOthersCanWriteAreRefused) {
  struct Case {
    char const* name;
    mode_t folder, above;
    bool trusted;
  };
  // The sticky bit stops others from renaming or replacing entries they do not own. That is enough
  // for a folder further up, but not for the one holding the viewer, where others could still add
  // files.
  Case const cases[] = {
      {"private folder", 0700, 0700, true},
      {"folder writable by others", 0777, 0700, false},
      {"folder writable by the group", 0770, 0700, false},
      {"sticky shared folder", 01777, 0700, false},
      {"private folder in a sticky shared one", 0700, 01777, true},
      {"private folder in a shared one", 0700, 0777, false},
  };
  fs::path const above = tmpdir_ / "above", folder = above / "folder";
  fs::create_directories(folder);
  std::string const candidate = (folder / "quorvextools").string();
  install(QUORVEX_STUB_VIEWER, candidate, 0700);
  for (Case const& c : cases) {
    ::chmod(folder.c_str(), c.folder);
    ::chmod(above.c_str(), c.above);
    EXPECT_EQ(detail::tools_viewer_trusted(candidate), c.trusted) << c.name;
  }
  ::chmod(folder.c_str(), 0700);
  ::chmod(above.c_str(), 0700);
  if (::geteuid() == 0) {
    // Both modes are back to 0700 at this point, so the owner is the only difference left.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(detail::tools_viewer_trusted(candidate)) << "a folder of another user";
  }
}

// A program under a shared temporary folder never looks in it (nor above it) for the viewer.
TEST_F(ToolsLaunch, TheSearchStopsAtASharedFolder) {
  fs::path const shared = tmpdir_ / "shared", mine = shared / "mine";
  fs::create_directories(mine / "bin");
  ::chmod(shared.c_str(), 01777);
  // One viewer lies in the shared folder and one above it, so a search that went too far by either
  // step would find something.
  install(QUORVEX_STUB_VIEWER, (shared / "quorvextools").string(), 0700);
  install(QUORVEX_STUB_VIEWER, (tmpdir_ / "quorvextools").string(), 0700);
  EXPECT_EQ(detail::tools_find_viewer_from((shared / "app").string()), "");
  EXPECT_EQ(detail::tools_find_viewer_from((mine / "bin" / "app").string()), "");
  // Placed below the shared folder, the viewer is found, which shows that the search does climb
  // and stops only at the shared one.
  install(QUORVEX_STUB_VIEWER, (mine / "quorvextools").string(), 0700);
  EXPECT_EQ(detail::tools_find_viewer_from((mine / "bin" / "app").string()), (mine / "quorvextools").string());
}

TEST_F(ToolsLaunch, TheOverrideWinsWhenTrusted) {
  ::setenv("QUORVEX_TOOLS_EXE", viewer_.c_str(), 1);
  EXPECT_EQ(detail::tools_find_viewer(), viewer_);
  ::chmod(viewer_.c_str(), 0620);
  // Now writable by the group and no longer executable. The search may still find another viewer
  // on this machine, so the test asks only that it is not this one.
  EXPECT_NE(detail::tools_find_viewer(), viewer_);
}

TEST(ToolsParentDir, Cases) {
  struct Case {
    char const* path;
    char const* parent;
  };
  // Cuts at the last separator, slash or backslash. "/a" gives an empty string and not "/", and a
  // trailing slash is merely dropped, so "/a/b/" gives "/a/b".
  for (Case c : {Case{"/a/b", "/a"}, Case{"/a", ""}, Case{"a", ""}, Case{"", ""}, Case{"a\\b", "a"},
                 Case{"/a/b/", "/a/b"}, Case{"x/y\\z", "x/y"}}) {
    EXPECT_EQ(detail::tools_parent_dir(c.path), c.parent) << c.path;
  }
}

}  // namespace
