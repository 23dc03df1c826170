/*
 * Checks the trace that timing spans leave on disk. trace_in_child runs three spans in a child
 * process with its own directory and environment, then returns the path where the trace would be;
 * the tests read that file or check that it is absent. The last test looks at the span object
 * itself, inside the child.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "framework/core/trace.hpp"
#include "json_check.hpp"

namespace {

using namespace quorvex;
using testing_support::fresh_dir;
using testing_support::json_valid;
using testing_support::lines_of;
using testing_support::read_file;
using testing_support::run_in_child;

// Runs three spans in a fresh process with QUORVEX_TRACE_JSON set to `value` (null: unset).
std::filesystem::path trace_in_child(char const* name, char const* value) {
  auto dir = fresh_dir(name);
  auto r = run_in_child([&] {
    if (value)
      setenv("QUORVEX_TRACE_JSON", value, 1);
    else
      unsetenv("QUORVEX_TRACE_JSON");
    setlocale(LC_ALL, "de_DE.UTF-8");  // numbers must not follow the locale
    // The trace is looked for in dir, so the child has to work from there before its first span.
    if (chdir(dir.c_str()) != 0) return 2;
    {
      detail::TraceSpan frame("frame");
      { detail::TraceSpan layout("layout"); }
    }
    { detail::TraceSpan dispatch("dispatch"); }
    // Tracing should be on only for a non-empty value that does not begin with '0', so "0yes"
    // counts as off. Exit code 3 means the switch disagreed, 2 that chdir failed.
    return detail::trace_json_enabled() == (value && *value && *value != '0') ? 0 : 3;
  });
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
  return dir / "quorvex_trace.json";
}

TEST(Trace, SwitchedOnWritesOneValidEventLinePerSpan) {
  auto path = trace_in_child("trace-on", "yes");
  ASSERT_TRUE(std::filesystem::exists(path));
  auto lines = lines_of(read_file(path));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "[");
  std::vector<std::string> names;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string const& l = lines[i];
    ASSERT_FALSE(l.empty());
    ASSERT_EQ(l.back(), ',');  // the array is never closed: every event ends with a comma
    std::string event = l.substr(0, l.size() - 1);
    EXPECT_TRUE(json_valid(event)) << event;
    EXPECT_NE(event.find("\"ph\":\"X\""), std::string::npos);
    EXPECT_NE(event.find("\"pid\":1,\"tid\":1}"), std::string::npos);
    // Skips the nine characters before the name, as many as {"name":" has, and reads up to the
    // next quote.
    names.push_back(event.substr(9, event.find('"', 9) - 9));
  }
  // Inner spans end first.
  EXPECT_EQ(names, (std::vector<std::string>{"layout", "frame", "dispatch"}));
}

TEST(Trace, OffValuesWriteNoFile) {
  // The cast lets the list deduce one element type; a bare nullptr would clash with the string
  // literals.
  for (char const* value : {static_cast<char const*>(nullptr), "", "0", "0yes"}) {
    auto path = trace_in_child("trace-off", value);
    EXPECT_FALSE(std::filesystem::exists(path)) << (value ? value : "(unset)");
  }
}

TEST(Trace, SpanStartedWhileOffIsInactive) {
  auto r = run_in_child([] {
    unsetenv("QUORVEX_TRACE_JSON");
    detail::TraceSpan span("idle");
    return (!span.active && span.start_us == 0) ? 0 : 1;
  });
  EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
}

}  // namespace
