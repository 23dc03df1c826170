// Developer tools: a loopback server for the companion viewer (quorvextools), the queues that
// feed it from the UI thread and from logging, and the launcher that starts the viewer.
//
// The server listens on 127.0.0.1, serves one viewer at a time on its own thread and writes a
// discovery file (port and secret token) that only the current user can read. Requests that need
// the document wait in a queue until the UI thread calls tools_pump; nothing here throws.
#pragma once

#include <cstdint>

#include "quorvex/telemetry.hpp"
#include "quorvex/types.hpp"

namespace quorvex {

class Document;

// Starts the server; port 0 lets the system choose. True when it runs (also when it already ran);
// false when the socket cannot be set up, the port is outside 0..65535 or no secret can be drawn.
bool tools_listen(int port);
// Starts the server when QUORVEX_TOOLS_LISTEN asks for it: unset, empty or "0" starts nothing;
// a value below 2 (or not a number) picks a free port; any other value is the port.
bool tools_listen_from_env();
// Stops the server, removes the discovery file and joins the thread; safe to call at any time.
void tools_shutdown();
bool tools_active();
// The bound port while the server runs, else 0.
int tools_port();

// True while viewer requests wait for the UI thread; costs one atomic load.
bool tools_has_pending();
// Answers every waiting request from the document (its DOM, element boxes, computed box model
// and stylesheets). Call it once per frame on the thread that owns the document, on drawn and
// skipped frames alike; without waiting requests it costs one atomic load. Password values (of
// password inputs, or on a View password field's own element) are masked in every answer.
void tools_pump(Document& document);

// Starts the viewer for this process (starting the server first when needed). Calls within 2 s of
// the previous call are ignored and return true. False when the server cannot start or no
// trusted viewer executable could be started.
bool tools_open_devtools();

// The log forwarder installed while the server runs; queues the record for a subscribed viewer.
void forward_log(LogRecord const& record);

namespace tools {

// True while the connected viewer has subscribed to telemetry.
bool wants_telemetry();
// UI thread: queue one rendered frame's record, or an idle sample, for the viewer.
void push_frame(FrameTelemetry const& telemetry);
void push_idle(double t_ms, uint64_t skipped);
// Called on the listener thread each time a request starts waiting for the UI thread, so that
// a sleeping loop wakes up to answer it; null tells nobody. Must be safe from any thread.
void set_request_waker(void (*waker)());

}  // namespace tools
}  // namespace quorvex
