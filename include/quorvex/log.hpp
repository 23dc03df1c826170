// One logging entry point for the whole library.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "quorvex/types.hpp"

namespace quorvex {

// Builds a record and delivers it: to the installed handler, or else to the console and the
// developer-tools forwarder; and, in every case, to the C sink. Exceptions of receivers propagate.
void log(LogLevel level, std::string_view text);

// An empty function removes the handler.
void set_log_handler(std::function<void(LogRecord const&)> handler);

// Prints warn and error records to standard error as "[warn] text".
void forward_to_console(LogRecord const& record);
void forward_to_quorvextools(LogRecord const& record);

char const* log_level_name(LogLevel level);

namespace detail {

using LogFrameSource = std::pair<uint64_t, double> (*)();
using LogForwarder = void (*)(LogRecord const&);
using LogSinkFn = void (*)(LogLevel level, char const* text, void* user);

void set_log_frame_source(LogFrameSource source);
void set_tools_log_forwarder(LogForwarder forwarder);
// Returns the registration id (1, 2, 3, ... per process).
uint64_t set_log_sink(LogSinkFn fn, void* user);
// Removes the sink only when `id` is non-zero and names the current sink.
void clear_log_sink(uint64_t id);
std::pair<LogSinkFn, void*> legacy_log_sink();
// Never throws; null logs as empty text.
void log_msg(LogLevel level, char const* text) noexcept;

}  // namespace detail
}  // namespace quorvex
