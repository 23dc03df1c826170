/*
 * Routes each log message to its receivers. A record is built, stamped through the frame source if
 * one is set, and passed to the installed handler, or without one to stderr and the tools
 * forwarder; the legacy sink is called in both cases. Handler and sink sit behind separate
 * mutexes, while frame source and forwarder are atomics read without a lock.
 */
#include "quorvex/log.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace quorvex {
namespace {

struct HandlerSlot {
  std::mutex mutex;
  std::function<void(LogRecord const&)> handler;
};

// Created on first use, destroyed at process exit.
HandlerSlot& handler_slot() {
  static HandlerSlot slot;
  return slot;
}

struct SinkSlot {
  std::mutex mutex;
  detail::LogSinkFn fn = nullptr;
  void* user = nullptr;
  uint64_t id = 0;
  uint64_t next_id = 1;
};

SinkSlot& sink_slot() {
  static SinkSlot slot;
  return slot;
}

std::atomic<detail::LogFrameSource> g_frame_source{nullptr};
// Written by the tools server thread's owner and read by any logging thread.
std::atomic<detail::LogForwarder> g_forwarder{nullptr};

}  // namespace

char const* log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
  }
  return "";
}

void log(LogLevel level, std::string_view text) {
  LogRecord record;
  record.level = level;
  record.text = text;
  if (auto source = g_frame_source.load(std::memory_order_acquire)) {
    auto [frame, ms] = source();
    record.frame = frame;
    record.t_ms = ms;
  }
  // The copy is called after the lock is dropped, so a handler that logs does not deadlock on the
  // slot's mutex.
  std::function<void(LogRecord const&)> handler;
  {
    HandlerSlot& slot = handler_slot();
    std::lock_guard lock(slot.mutex);
    handler = slot.handler;
  }
  if (handler) {
    handler(record);
  } else {
    forward_to_console(record);
    forward_to_quorvextools(record);
  }
  auto [fn, user] = detail::legacy_log_sink();
  if (fn) {
    // The sink takes a C string, and a string_view need not end in a NUL.
    std::string copy(text);
    fn(level, copy.c_str(), user);
  }
}

void set_log_handler(std::function<void(LogRecord const&)> handler) {
  HandlerSlot& slot = handler_slot();
  std::lock_guard lock(slot.mutex);
  // The previous handler dies here, before the mutex is released.
  slot.handler = std::move(handler);
}

void forward_to_console(LogRecord const& record) {
  if (record.level != LogLevel::Warn && record.level != LogLevel::Error) return;
  std::fprintf(stderr, "[%s] %.*s\n", log_level_name(record.level), int(record.text.size()), record.text.data());
  std::fflush(stderr);
}

void forward_to_quorvextools(LogRecord const& record) {
  if (auto forwarder = g_forwarder.load(std::memory_order_acquire)) forwarder(record);
}

namespace detail {

void set_log_frame_source(LogFrameSource source) { g_frame_source.store(source, std::memory_order_release); }

void set_tools_log_forwarder(LogForwarder forwarder) { g_forwarder.store(forwarder, std::memory_order_release); }

uint64_t set_log_sink(LogSinkFn fn, void* user) {
  SinkSlot& slot = sink_slot();
  std::lock_guard lock(slot.mutex);
  // Id 0 stands for no sink, so the counter skips it after wrapping.
  if (slot.next_id == 0) slot.next_id = 1;
  uint64_t id = slot.next_id++;
  slot.fn = fn;
  slot.user = user;
  slot.id = id;
  return id;
}

void clear_log_sink(uint64_t id) {
  SinkSlot& slot = sink_slot();
  std::lock_guard lock(slot.mutex);
  // A stale id changes nothing: if sink 1 was replaced by sink 2, clearing 1 leaves 2 in place.
  if (id == 0 || id != slot.id) return;
  slot.fn = nullptr;
  slot.user = nullptr;
  slot.id = 0;
}

std::pair<LogSinkFn, void*> legacy_log_sink() {
  SinkSlot& slot = sink_slot();
  std::lock_guard lock(slot.mutex);
  // Both are read under one lock, so a function is never paired with another registration's user
  // pointer.
  return {slot.fn, slot.user};
}

// Exceptions from a handler, a sink or an allocation are swallowed, as one leaving a noexcept
// function would end the process. Null text is logged as an empty message.
void log_msg(LogLevel level, char const* text) noexcept {
  try {
    log(level, text ? std::string_view(text) : std::string_view());
  } catch (...) {}
}

}  // namespace detail
}  // namespace quorvex
