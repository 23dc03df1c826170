/*
 * Checks the telemetry lines and the sink that writes them to a file. The format functions fill a
 * caller's buffer with one JSON line and return its length, or zero when it does not fit, so they
 * are tested directly. The sink takes its settings from environment variables and opens at most
 * once per process, so each sink test runs in a child process and the parent reads the resulting
 * file.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "json_check.hpp"
#include "quorvex/telemetry.hpp"

namespace {

using namespace quorvex;
using testing_support::fresh_dir;
using testing_support::json_valid;
using testing_support::lines_of;
using testing_support::read_file;
using testing_support::run_in_child;

// Almost every numeric field gets a different value, so two swapped fields would show in the
// expected line. Partial and direct are never set and must print as 0.
FrameTelemetry sample_frame() {
  FrameTelemetry t;
  t.frame = 12;
  t.t_ms = 1234.567;
  t.gap_ms = 16.666;
  t.cb_ms = 0.5;
  t.skipped = 3;
  t.fb_w = 2048;
  t.fb_h = 1536;
  t.dpi = 2.0f;
  RenderStats s;
  s.prep_us = 1;
  s.layout_us = 2;
  s.record_us = 3;
  s.raster_us = 4;
  s.composite_us = 5;
  s.ops = 6;
  s.culled = 7;
  s.changed_ops = 8;
  s.dirty_rects = 9;
  s.dirty_pct_x100 = 1234;
  s.recorded = 1;
  s.list_changed = 1;
  s.rasterized = 1;
  s.reused = 1;
  s.animating = 1;
  s.frames = 999;  // not copied
  fill_from_render_stats(t, s);
  // Allocations and frees are reported as differences: 110 - 100 gives 10 and 57 - 50 gives 7. The
  // peak of 5000 does not appear in the line.
  mem::Stats before{0, 0, 0, 100, 50};
  mem::Stats after{4096, 3, 5000, 110, 57};
  fill_mem_delta(t, before, after);
  return t;
}

TEST(Telemetry, FrameLineHasTheFixedShape) {
  char buf[512];
  size_t n = format_frame_jsonl(sample_frame(), buf, sizeof buf);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::string(buf, n),
            "{\"v\":1,\"type\":\"frame\",\"frame\":12,\"t_ms\":1234.57,\"gap_ms\":16.67,\"cb_ms\":0.50,\"skipped\":3,"
            "\"fb\":[2048,1536],\"dpi\":2.00,\"stage_us\":{\"prep\":1,\"layout\":2,\"dl\":3,\"rast\":4,\"comp\":5},"
            "\"ops\":{\"cached\":6,\"culled\":7,\"changed\":8,\"rects\":9,\"dirty_pct\":12.34},"
            "\"flags\":{\"rec\":1,\"dl\":1,\"rast\":1,\"partial\":0,\"direct\":0,\"reused\":1,\"anim\":1},"
            "\"mem\":{\"live\":4096,\"blocks\":3,\"allocs\":10,\"frees\":7}}");
}

// The value is hundredths of a percent. The case 5 needs a padding zero to become 0.05, and 1230
// must keep its last zero.
TEST(Telemetry, DirtyPercentPrintsTwoDecimals) {
  struct Case {
    uint32_t x100;
    char const* text;
  };
  for (Case c : {Case{1234, "12.34"}, Case{5, "0.05"}, Case{0, "0.00"}, Case{10000, "100.00"}, Case{1230, "12.30"}}) {
    FrameTelemetry t;
    t.dirty_pct_x100 = c.x100;
    char buf[512];
    size_t n = format_frame_jsonl(t, buf, sizeof buf);
    std::string line(buf, n);
    // The closing brace is part of the search, so extra digits after the second decimal would not
    // match.
    EXPECT_NE(line.find(std::string("\"dirty_pct\":") + c.text + "}"), std::string::npos) << line;
  }
}

// Under this locale the C library prints 2.00 as 2,00, which would split one JSON number in two.
// The formatter must give a point whatever the locale is.
TEST(Telemetry, LinesAreValidJsonUnderADecimalCommaLocale) {
  char const* old = setlocale(LC_NUMERIC, nullptr);
  // Copied into a string because the next setlocale call may overwrite the text the pointer refers
  // to.
  std::string saved = old ? old : "C";
  if (!setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  char buf[512];
  FrameTelemetry t = sample_frame();
  // Rounds to zero at two decimals but keeps its sign; -0.00 is still a valid JSON number.
  t.t_ms = -0.004;
  t.gap_ms = 123456.789;
  size_t n = format_frame_jsonl(t, buf, sizeof buf);
  EXPECT_GT(n, 0u);
  EXPECT_TRUE(json_valid(std::string_view(buf, n))) << buf;
  EXPECT_NE(std::string(buf).find("\"t_ms\":-0.00,\"gap_ms\":123456.79,"), std::string::npos) << buf;
  EXPECT_NE(std::string(buf).find("\"dpi\":2.00,"), std::string::npos) << buf;
  n = format_idle_jsonl(2.5, 7, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n), "{\"v\":1,\"type\":\"idle\",\"t_ms\":2.50,\"skipped\":7}");
  n = format_session_jsonl(buf, sizeof buf);
  EXPECT_TRUE(json_valid(std::string_view(buf, n))) << buf;
  // The locale belongs to the whole process, so leaving it changed would affect later tests.
  setlocale(LC_NUMERIC, saved.c_str());
}

// JSON has no way to write NaN or infinity, so printing them as they are would make the whole line
// unreadable.
TEST(Telemetry, NonFiniteTimesStillGiveValidJson) {
  FrameTelemetry t;
  t.t_ms = std::numeric_limits<double>::quiet_NaN();
  t.gap_ms = std::numeric_limits<double>::infinity();
  char buf[512];
  size_t n = format_frame_jsonl(t, buf, sizeof buf);
  EXPECT_TRUE(json_valid(std::string_view(buf, n))) << buf;
}

TEST(Telemetry, SessionLineNamesVersionPlatformAndUtcTime) {
  char buf[512];
  size_t n = format_session_jsonl(buf, sizeof buf);
  std::string line(buf, n);
  std::string prefix =
      "{\"v\":1,\"type\":\"session\",\"schema\":\"telemetry/1\",\"quorvex\":\"0.4.2\",\"platform\":\"linux\",\"pid\":" +
      std::to_string(getpid()) + ",\"t0_wall\":\"";
  ASSERT_EQ(line.substr(0, prefix.size()), prefix);
  // A time such as 2000-01-02T03:04:05Z is 20 characters long, with the first dash at 4, the T at
  // 10 and the Z at 19.
  std::string wall = line.substr(prefix.size(), 20);
  EXPECT_EQ(wall.size(), 20u);
  EXPECT_EQ(wall[4], '-');
  EXPECT_EQ(wall[10], 'T');
  EXPECT_EQ(wall[19], 'Z');
  EXPECT_EQ(line.substr(prefix.size() + 20), "\"}");
}

TEST(Telemetry, LineThatDoesNotFitGivesZero) {
  FrameTelemetry huge;
  huge.t_ms = 1e300;  // hundreds of digits: the line cannot fit 512 bytes and is dropped
  char line[512];
  EXPECT_EQ(format_frame_jsonl(huge, line, sizeof line), 0u);
  char small[16];
  EXPECT_EQ(format_frame_jsonl(FrameTelemetry{}, small, sizeof small), 0u);
  EXPECT_EQ(format_idle_jsonl(1, 1, small, sizeof small), 0u);
  char exact[64];
  // The returned length leaves out the terminator, so a buffer of exactly n bytes is one too small
  // and n + 1 is the smallest that works.
  size_t n = format_idle_jsonl(1, 1, exact, sizeof exact);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(format_idle_jsonl(1, 1, exact, n), 0u);  // no room for the terminator
  EXPECT_EQ(format_idle_jsonl(1, 1, exact, n + 1), n);
}

// With a setting of 3 the first frame is kept and then each third one: 1, 4, 7 and 10. Idle lines
// are not thinned and do not shift that count. One session line, four frames and two idles make
// the 7 lines expected.
TEST(Telemetry, SinkWritesSessionThenEveryNthFrameAndEveryIdle) {
  auto dir = fresh_dir("telemetry-every");
  auto path = dir / "t.jsonl";
  auto r = run_in_child([&] {
    setenv("QUORVEX_TELEMETRY", path.c_str(), 1);
    setenv("QUORVEX_TELEMETRY_EVERY", "3", 1);
    if (!telemetry::sink_open_from_env()) return 2;
    if (!telemetry::sink_open_from_env()) return 3;  // opens once, one session line
    for (uint64_t f = 1; f <= 10; ++f) {
      FrameTelemetry t;
      t.frame = f;
      telemetry::sink_write_frame(t);
      if (f == 2) telemetry::sink_write_idle(5.0, 1);
      if (f == 3) telemetry::sink_write_idle(6.0, 2);
    }
    return 0;  // the exit handler closes the file
  });
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  auto lines = lines_of(read_file(path));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_NE(lines[0].find("\"type\":\"session\""), std::string::npos);
  std::vector<std::string> kinds;
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_TRUE(json_valid(lines[i])) << lines[i];
    auto at = lines[i].find("\"frame\":");
    // The search text is 8 characters long, so the number starts at at + 8 and runs to the next
    // comma. The type entry does not match, because its "frame" is followed by a comma, not a
    // colon.
    kinds.push_back(at == std::string::npos ? "idle" : lines[i].substr(at + 8, lines[i].find(',', at) - at - 8));
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"1", "idle", "idle", "4", "7", "10"}));
}

TEST(Telemetry, EveryValuesBelowTwoOrUnparsableKeepEveryFrame) {
  for (char const* every : {"0", "1", "-4", "abc", ""}) {
    auto dir = fresh_dir("telemetry-all");
    auto path = dir / "t.jsonl";
    auto r = run_in_child([&] {
      setenv("QUORVEX_TELEMETRY", path.c_str(), 1);
      setenv("QUORVEX_TELEMETRY_EVERY", every, 1);
      telemetry::sink_open_from_env();
      for (int f = 0; f < 4; ++f) telemetry::sink_write_frame(FrameTelemetry{});
      return 0;
    });
    ASSERT_EQ(r.exit_code, 0);
    // One session line plus all four frames makes 5.
    EXPECT_EQ(lines_of(read_file(path)).size(), 5u) << "QUORVEX_TELEMETRY_EVERY=" << every;
  }
}

TEST(Telemetry, UnopenablePathIsReportedOnceAndNothingIsWritten) {
  auto dir = fresh_dir("telemetry-bad");
  std::string bad = (dir / "missing-folder" / "t.jsonl").string();
  auto r = run_in_child([&] {
    setenv("QUORVEX_TELEMETRY", bad.c_str(), 1);
    // The first call returns false, so the second one runs too; the exact stderr comparison below
    // then proves that the message is not repeated.
    bool active = telemetry::sink_open_from_env() || telemetry::sink_open_from_env();
    telemetry::sink_write_frame(FrameTelemetry{});
    telemetry::sink_write_idle(1, 1);
    return active ? 1 : 0;
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.stderr_text, "[telemetry] cannot open '" + bad + "'\n");
  EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST(Telemetry, ClosedSinkWritesNothingAndNeverReopens) {
  auto dir = fresh_dir("telemetry-close");
  auto path = dir / "t.jsonl";
  auto r = run_in_child([&] {
    setenv("QUORVEX_TELEMETRY", path.c_str(), 1);
    telemetry::sink_open_from_env();
    telemetry::sink_close();
    // Writing after the close must be harmless and add nothing, which leaves only the session line
    // in the file.
    telemetry::sink_write_frame(FrameTelemetry{});
    // The variable is still set, so a true result here would mean the sink had opened a second
    // time.
    return telemetry::sink_open_from_env() ? 1 : 0;
  });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(lines_of(read_file(path)).size(), 1u);
}

TEST(Telemetry, UnsetVariableLeavesSinkInactive) {
  auto r = run_in_child([] {
    // Removed explicitly because the child may inherit the variable from whoever started the
    // tests.
    unsetenv("QUORVEX_TELEMETRY");
    return telemetry::sink_open_from_env() ? 1 : 0;
  });
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
