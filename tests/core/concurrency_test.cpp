/*
 * Runs a stress test in a child process where worker threads allocate, log and write trace spans
 * together. The child compares memory counters from before and after the threads and reports each
 * failed check through its own exit code. The parent then reads the trace file the child left
 * behind and checks it line by line.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "framework/core/trace.hpp"
#include "json_check.hpp"
#include "quorvex/log.hpp"
#include "quorvex/memory.hpp"

namespace {

using namespace quorvex;
using testing_support::fresh_dir;
using testing_support::json_valid;
using testing_support::read_file;
using testing_support::run_in_child;

constexpr int kThreads = 8;
constexpr int kRounds = 2000;

// Raised from all worker threads, hence atomic; plain ints would race and lose counts.
std::atomic<int> g_handled{0};
std::atomic<int> g_sunk{0};

// Eight threads allocate, log and trace at the same time; every counter must balance and every
// trace line must be whole. Meant for the sanitizer build, which also checks for races.
TEST(Concurrency, AllocateLogAndTraceFromEightThreads) {
  auto dir = fresh_dir("concurrency");
  auto r = run_in_child([&] {
    setenv("QUORVEX_TRACE_JSON", "1", 1);
    if (chdir(dir.c_str()) != 0) return 2;
    set_log_handler([](LogRecord const& rec) {
      if (rec.text.size() > 0) g_handled.fetch_add(1);
    });
    uint64_t sink = detail::set_log_sink([](LogLevel, char const*, void*) { g_sunk.fetch_add(1); }, nullptr);
    mem::Stats before = mem::stats();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        // Seeding with the thread index gives each thread its own repeatable sequence of sizes and
        // alignments.
        std::mt19937 rng{static_cast<unsigned>(t)};
        std::vector<void*> live;
        for (int i = 0; i < kRounds; ++i) {
          detail::TraceSpan span("work");
          void* p = mem::allocate(rng() % 512, 1u << (rng() % 7));
          // The +1 keeps the new size above zero, because reallocating to zero frees the block and
          // returns null.
          if (p && (rng() & 1)) p = mem::reallocate(p, rng() % 1024 + 1, 16);
          if (p) live.push_back(p);
          if (live.size() > 16) {
            mem::deallocate(live.front());
            live.erase(live.begin());
          }
          log(LogLevel::Info, "tick");
        }
        for (void* p : live) mem::deallocate(p);
      });
    }
    // Joining first means no worker can still be logging when the sink and handler are removed.
    for (auto& th : threads) th.join();
    detail::clear_log_sink(sink);
    set_log_handler({});
    mem::Stats after = mem::stats();
    if (after.live_blocks != before.live_blocks || after.live_bytes != before.live_bytes) return 3;
    if (after.allocs - before.allocs != after.frees - before.frees) return 4;
    if (after.peak_bytes < after.live_bytes) return 5;
    if (g_handled.load() != kThreads * kRounds || g_sunk.load() != kThreads * kRounds) return 6;
    return 0;
  });
  ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
  std::stringstream ss(read_file(dir / "quorvex_trace.json"));
  std::string line;
  std::getline(ss, line);
  EXPECT_EQ(line, "[");
  int events = 0;
  while (std::getline(ss, line)) {
    ASSERT_FALSE(line.empty());
    // Each event line ends in one separator character, which is cut off so the rest can be parsed
    // alone.
    ASSERT_TRUE(json_valid(line.substr(0, line.size() - 1))) << line;
    ++events;
  }
  EXPECT_EQ(events, kThreads * kRounds);
}

}  // namespace
