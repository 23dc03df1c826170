// A real viewer connection over loopback: handshake, every method, errors, closing rules,
// command hand-off to the UI thread and the routing of its answers.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "quorvex/document.hpp"
#include "quorvex/log.hpp"
#include "tools_fixture.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

using ToolsProtocol = ToolsServerTest;

// The UI thread's part: wait for the listener to queue, then answer from a document that has
// no page loaded.
void pump_when_pending(size_t expected) {
  static Document empty;
  // Waits for the exact count, so that a single pump finds the whole batch queued; a count that
  // goes past the expected one runs into the time limit and fails. An ASSERT in this helper leaves
  // only the helper, so the calling test still runs on to its own expectations.
  ASSERT_TRUE(wait_until([&] { return detail::tools_server().pending.load() == int32_t(expected); }));
  // Runs on the test's own thread, which plays the UI thread here, so the answers are produced
  // before the helper returns.
  tools_pump(empty);
}

TEST_F(ToolsProtocol, HelloAnswersWithTheServerIdentity) {
  ToolsTestClient client;
  ASSERT_TRUE(client.connect(tools_port()));
  // Uses id 3 rather than the helper's default of 1, so the reply has to echo the id it was sent.
  std::string reply = ask(client, hello_request(token_, 3));
  std::string const shape = R"({"id":3,"result":{"protocol":0,"quorvex":"0.4.2","session_id":"################",)"
                            R"("capabilities":["telemetry","log","dom","css","resource"],)"
                            R"("t0_wall":"9999-99-99T99:99:99Z"}})";
  // In the shape only '#' and '9' are wildcards, so the id, protocol number and version must match
  // literally, and the total length must agree too.
  EXPECT_TRUE(fits_shape(reply, shape)) << reply;
  // The shape proves only that the session id is sixteen hex digits; this ties it to the id the
  // running server holds.
  EXPECT_NE(reply.find(detail::tools_server().session_id), std::string::npos);
  // The secret the viewer presented must not be echoed in the reply.
  EXPECT_EQ(reply.find(token_), std::string::npos);
}

TEST_F(ToolsProtocol, ListenerMethodsAnswerAtOnce) {
  ToolsTestClient client;
  connect_ready(client);
  int64_t id = 10;
  for (char const* method :
       {"ping", "telemetry.subscribe", "telemetry.unsubscribe", "log.subscribe", "log.unsubscribe"}) {
    SCOPED_TRACE(method);
    // Nothing pumps in this test, so a reply can only come from the listener itself. A method that
    // was queued for the UI thread would leave ask with "<nothing>".
    EXPECT_EQ(ask(client, request(method, id)), result_empty(id));
    ++id;
  }
}

TEST_F(ToolsProtocol, DocumentMethodsAreAnsweredByThePump) {
  ToolsTestClient client;
  connect_ready(client);
  // The order matters: request i carries id 100 + i, and the expected answers below are listed by
  // the same ids.
  std::vector<std::string> const methods = {"dom.document",  "dom.children",         "dom.html",
                                            "css.box_model", "resource.stylesheets", "resource.stylesheet_text"};
  for (size_t i = 0; i < methods.size(); ++i) ASSERT_TRUE(client.send_frame(request(methods[i], int64_t(100 + i))));
  EXPECT_TRUE(client.quiet_for(150));  // queued requests get no reply from the listener
  pump_when_pending(methods.size());
  // One pump must take the whole batch, not one command per call.
  EXPECT_FALSE(tools_has_pending());
  // A document without a page: no root, no node resolves, and no stylesheet.
  std::string const answers[] = {
      error_reply(100, -32011, "no document"), error_reply(101, -32010, "stale node"),
      error_reply(102, -32011, "no document"), error_reply(103, -32010, "stale node"),
      R"({"id":104,"result":{"sheets":[]}})",  error_reply(105, -32012, "no such stylesheet")};
  // Replies are read in request order. A missing one becomes an empty string and shows up as a
  // mismatch.
  for (std::string const& answer : answers) EXPECT_EQ(client.receive().value_or(""), answer);
}

TEST_F(ToolsProtocol, UnknownMethodsAfterHello) {
  ToolsTestClient client;
  connect_ready(client);
  struct Case {
    std::string body, reply;
  };
  // Rules pinned here: a second hello is an unknown method, names are case-sensitive, a method
  // that is not a string counts as unknown, a missing id is answered as -1, and whitespace around
  // the body is allowed. With duplicate keys the first one wins, so "ping" then "nope" succeeds
  // while "nope" then "ping" fails.
  Case const cases[] = {
      {request("hello", 4, R"({"token":")" + token_ + R"("})"), error_reply(4, -32601, "unknown method")},
      {request("", 5), error_reply(5, -32601, "unknown method")},
      {request("PING", 6), error_reply(6, -32601, "unknown method")},
      {R"({"method":5,"id":7})", error_reply(7, -32601, "unknown method")},
      {"{}", error_reply(-1, -32601, "unknown method")},
      {R"({"method":"ping","method":"nope","id":8})", result_empty(8)},
      {R"({"method":"nope","method":"ping","id":9})", error_reply(9, -32601, "unknown method")},
      {" {\"method\":\"ping\",\"id\":10}\r\n\t ", result_empty(10)},
  };
  // All cases share one connection, so each error must also leave it open for the next request.
  for (Case const& c : cases) EXPECT_EQ(ask(client, c.body), c.reply) << c.body;
}

TEST_F(ToolsProtocol, InvalidIdsAreAnsweredWithMinusOne) {
  ToolsTestClient client;
  connect_ready(client);
  struct Case {
    std::string id;
    int64_t answered;
  };
  // A bad id does not fail the request: the ping still gets its result, under id -1. Fractions,
  // strings, arrays and numbers too large for the id type are bad, whereas -3 is a valid integer
  // and comes back unchanged.
  for (Case const& c : {Case{"2.5", -1}, Case{"\"7\"", -1}, Case{"1e300", -1}, Case{"-3", -3}, Case{"[1]", -1}}) {
    std::string body = R"({"method":"ping","id":)" + c.id + "}";
    EXPECT_EQ(ask(client, body), result_empty(c.answered)) << c.id;
  }
}

// Every closing condition: the connection ends without a reply.
TEST_F(ToolsProtocol, ClosingConditions) {
  std::string wrong = token_;
  // Picks a replacement that differs whatever the sixth character was, and keeps the length, so
  // only the comparison of contents can reject this token.
  wrong[5] = wrong[5] == 'a' ? 'b' : 'a';
  auto raw_length = [](uint32_t n) {
    // The length field is four bytes, lowest first: 1048577 is 0x00100001 and is sent as 01 00 10
    // 00.
    return std::string{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
  };
  struct Case {
    char const* name;
    bool after_hello;
    std::string bytes;
  };
  // The raw_length cases send no body at all, so the server has to close on the length alone
  // instead of waiting for more bytes. In the nesting case the outer object is level 1 and the 32
  // arrays bring the depth to 33, one past the limit.
  Case const cases[] = {
      {"length 0", false, raw_length(0)},
      {"length 0 after hello", true, raw_length(0)},
      {"length above 1 MiB", true, raw_length(1048577)},
      {"array body", true, tools_frame("[]")},
      {"empty object before hello", false, tools_frame("{}")},
      {"ping before hello", false, tools_frame(request("ping", 7))},
      {"hello without params", false, tools_frame(R"({"method":"hello","id":1})")},
      {"hello with params not an object", false, tools_frame(R"({"method":"hello","params":[1]})")},
      {"hello with empty token", false, tools_frame(hello_request(""))},
      {"hello with a numeric token", false, tools_frame(R"({"method":"hello","params":{"token":1}})")},
      {"hello with one byte different", false, tools_frame(hello_request(wrong))},
      {"hello with a longer token", false, tools_frame(hello_request(token_ + "0"))},
      {"not JSON", true, tools_frame("{\"method\":")},
      {"trailing bytes", true, tools_frame(request("ping", 1) + " x")},
      {"zero then digit", true, tools_frame("01")},
      {"nesting beyond 32", true,
       tools_frame(R"({"method":"ping","p":)" + std::string(32, '[') + std::string(32, ']') + "}")},
  };
  // Each case needs a new connection, since the previous one ended closed.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ToolsTestClient client;
    if (c.after_hello)
      connect_ready(client);
    else
      ASSERT_TRUE(client.connect(tools_port()));
    // The bytes already include their length field, so they go out raw; send_frame is for bare
    // bodies.
    ASSERT_TRUE(client.send_raw(c.bytes));
    EXPECT_TRUE(client.closed_by_peer());
  }
}

TEST_F(ToolsProtocol, AFrameOfExactlyOneMebibyteIsAccepted) {
  ToolsTestClient client;
  connect_ready(client);
  std::string body = R"({"method":"ping","id":9,"pad":")";
  // The 2 reserves room for the closing quote and brace. The opening part is 31 bytes, so the
  // padding is 1048576 - 31 - 2 = 1048543 characters.
  body += std::string(detail::kToolsMaxBody - body.size() - 2, 'x') + "\"}";
  // Pins the limit as a number, so a changed constant fails here instead of silently moving the
  // boundary under test.
  ASSERT_EQ(body.size(), 1048576u);
  std::string frame = tools_frame(body);
  // The length field and the first 1000 body bytes: enough for the server to know the size, but
  // not to answer.
  ASSERT_TRUE(client.send_raw(frame.substr(0, 4 + 1000)));
  EXPECT_TRUE(client.quiet_for(150));  // waits for the rest of the body
  ASSERT_TRUE(client.send_raw(frame.substr(4 + 1000)));
  EXPECT_EQ(client.receive().value_or(""), result_empty(9));
}

TEST_F(ToolsProtocol, BusyAt33WaitingCommands) {
  ToolsTestClient client;
  connect_ready(client);
  std::string burst;
  // The burst is one more than the queue holds; no pump runs until the refusal has been read, so
  // nothing drains meanwhile.
  for (int id = 1; id <= 33; ++id) burst += tools_frame(request("dom.document", id));
  ASSERT_TRUE(client.send_raw(burst));
  // The refusal overtakes the 32 earlier requests, because the listener sends it at once while the
  // others wait for the pump.
  EXPECT_EQ(client.receive().value_or(""), error_reply(33, -32005, "busy"));
  // Exactly 32: the refused request must not be counted as pending.
  pump_when_pending(32);
  for (int id = 1; id <= 32; ++id) EXPECT_EQ(client.receive().value_or(""), error_reply(id, -32011, "no document"));
  // Once the UI thread has taken the queue, requests are queued again.
  ASSERT_TRUE(client.send_frame(request("dom.document", 34)));
  pump_when_pending(1);
  EXPECT_EQ(client.receive().value_or(""), error_reply(34, -32011, "no document"));
}

TEST_F(ToolsProtocol, CommandsCarryTheirParameters) {
  ToolsTestClient client;
  connect_ready(client);
  using Kind = detail::ToolsCommandKind;
  struct Case {
    std::string body;
    Kind kind;
    detail::ToolsNodeId node;
    int32_t index;
  };
  // Only the parameters a method uses reach its command, so dom.document ignores both nid and
  // index. A nid needs three integers that fit 32 unsigned bits; two elements, or 6.5 among them,
  // leave the default node. An index that is missing or, like 2147483648, one past the int32_t
  // maximum becomes -1, while methods that take no index keep 0.
  Case const cases[] = {
      {request("dom.document", 1, R"({"nid":[1,2,3],"index":4})"), Kind::DomDocument, {}, 0},
      {request("dom.children", 2, R"({"nid":[5,6,7]})"), Kind::DomChildren, {5, 6, 7}, 0},
      {request("dom.children", 3, R"({"nid":[5,6]})"), Kind::DomChildren, {}, 0},
      {request("dom.html", 4, R"({"nid":[5,6.5,7]})"), Kind::DomHtml, {}, 0},
      {request("dom.html", 5), Kind::DomHtml, {}, 0},
      {request("css.box_model", 6, R"({"nid":[4294967295,1,2]})"), Kind::CssBoxModel, {4294967295u, 1, 2}, 0},
      {request("resource.stylesheets", 7, R"({"index":3})"), Kind::Stylesheets, {}, 0},
      {request("resource.stylesheet_text", 8, R"({"index":3})"), Kind::StylesheetText, {}, 3},
      {request("resource.stylesheet_text", 9, R"({"index":2147483648})"), Kind::StylesheetText, {}, -1},
      {request("resource.stylesheet_text", 10), Kind::StylesheetText, {}, -1},
  };
  for (Case const& c : cases) ASSERT_TRUE(client.send_frame(c.body));
  ASSERT_TRUE(wait_until([&] { return detail::tools_server().pending.load() == int32_t(std::size(cases)); }));
  std::vector<detail::ToolsCommand> commands;
  // Takes the queue directly instead of pumping, so the parsed commands can be inspected before
  // anything answers them.
  ASSERT_TRUE(detail::tools_take_commands(commands));
  ASSERT_EQ(commands.size(), std::size(cases));
  for (size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(cases[i].body);
    // Ids were given as position + 1, so this also checks that the queue keeps the order of
    // arrival.
    EXPECT_EQ(commands[i].id, int64_t(i + 1));
    EXPECT_EQ(commands[i].kind, cases[i].kind);
    EXPECT_EQ(commands[i].node, cases[i].node);
    EXPECT_EQ(commands[i].sheet_index, cases[i].index);
    // The serial marks the connection a command came from; the routing of answers depends on it.
    EXPECT_EQ(commands[i].serial, detail::tools_server().serial.load());
  }
}

TEST_F(ToolsProtocol, AnswersForAClosedConnectionAreNeverSent) {
  ToolsTestClient first;
  connect_ready(first);
  ASSERT_TRUE(first.send_frame(request("dom.document", 1)));
  ASSERT_TRUE(wait_until([] { return tools_has_pending(); }));
  std::vector<detail::ToolsCommand> taken;  // the UI thread is still working on it...
  ASSERT_TRUE(detail::tools_take_commands(taken));
  // Read while the first viewer is still connected, so that the change awaited below can only be
  // its departure.
  uint64_t old_serial = detail::tools_server().serial.load();
  first.close();  // ...when the viewer goes away
  // The server notices a close on its own thread. Connecting the second viewer before that could
  // get it turned away while the first still holds the slot.
  ASSERT_TRUE(wait_until([&] { return detail::tools_server().serial.load() != old_serial; }));

  ToolsTestClient second;
  connect_ready(second);
  // Carries the first connection's serial although the second one is now open, which is what a
  // slow UI thread would deliver.
  detail::tools_push_response(taken[0].serial, detail::tools_error_message(taken[0].id, -32011, "no document"));
  // If the stale answer went out first, ask would return it in place of the ping result; the quiet
  // wait that follows catches one sent later.
  EXPECT_EQ(ask(second, request("ping", 2)), result_empty(2));
  EXPECT_TRUE(second.quiet_for(150));
}

TEST_F(ToolsProtocol, ADroppedConnectionDiscardsWaitingCommands) {
  ToolsTestClient client;
  connect_ready(client);
  for (int id = 1; id <= 5; ++id) ASSERT_TRUE(client.send_frame(request("dom.html", id)));
  ASSERT_TRUE(wait_until([] { return detail::tools_server().pending.load() == 5; }));
  client.close();
  // No pump runs here, so the count can only fall because the server dropped the queue along with
  // the connection.
  EXPECT_TRUE(wait_until([] { return !tools_has_pending(); }));
  std::vector<detail::ToolsCommand> none;
  EXPECT_FALSE(detail::tools_take_commands(none));
}

TEST_F(ToolsProtocol, ASecondViewerIsTurnedAwayAndTheFirstKeepsItsSubscriptions) {
  ToolsTestClient first;
  connect_ready(first);
  EXPECT_EQ(ask(first, request("log.subscribe", 2)), result_empty(2));
  ToolsTestClient second;
  ASSERT_TRUE(second.connect(tools_port()));
  EXPECT_TRUE(second.closed_by_peer());
  // Turning the second viewer away must not run the clean-up that clears the subscriptions of the
  // connected one.
  EXPECT_TRUE(detail::tools_server().log_subscribed.load());
  log(LogLevel::Info, "still here");
  // The flag alone does not show that the first connection still works; a delivered line does.
  EXPECT_EQ(first.receive().value_or(""),
            R"({"method":"log.line","params":{"level":"info","frame":0,"t_ms":0.00,"text":"still here"}})");
}

TEST_F(ToolsProtocol, AViewerThatNeverSaysHelloIsDropped) {
  // Shortens the wait for this test only; the fixture's TearDown restores the default.
  detail::tools_server().hello_timeout_ms.store(200);
  ToolsTestClient silent;
  ASSERT_TRUE(silent.connect(tools_port()));
  // The explicit size is needed because the second byte is zero: built from the bare literal, the
  // string would stop after one byte.
  ASSERT_TRUE(silent.send_raw(std::string("\x10\x00", 2)));  // half a length field, then nothing
  EXPECT_TRUE(silent.closed_by_peer());
  // The slot is free again for a viewer that does say hello.
  ToolsTestClient next;
  connect_ready(next);
  EXPECT_EQ(ask(next, request("ping", 2)), result_empty(2));
}

// Connections without a valid hello never hold the slot: a viewer with the token gets it past a
// silent connection, and past a process that reconnects each of its connections the moment the
// server closes it.
TEST_F(ToolsProtocol, TheSlotGoesToTheTokenHolderWhileOthersSquat) {
  ToolsTestClient silent;
  ASSERT_TRUE(silent.connect(tools_port()));
  ToolsTestClient first;
  connect_ready(first);
  EXPECT_EQ(ask(first, request("ping", 2)), result_empty(2));
  EXPECT_TRUE(silent.closed_by_peer());  // the winner's hello closed the waiting ones
  uint64_t const first_serial = detail::tools_server().serial.load();
  first.close();
  // The slot must be seen to be free before the flood starts, or the later rounds would compete
  // with the first viewer as well.
  ASSERT_TRUE(wait_until([&] { return detail::tools_server().serial.load() != first_serial; }));

  // With a short time limit the server also expires squatters by itself, which keeps them
  // reconnecting.
  detail::tools_server().hello_timeout_ms.store(300);
  std::atomic<bool> stop{false};
  std::atomic<int> connects{0};
  std::thread squatter([&] {
    // Twice the number of connections that may wait, so the squatter alone can overfill the
    // waiting list.
    std::vector<ToolsTestClient> held(2 * detail::kToolsMaxPending);
    std::vector<pollfd> fds(held.size());
    while (!stop.load()) {
      for (size_t i = 0; i < held.size(); ++i) {
        // A negative descriptor marks a free entry. If connecting fails it is tried again in the
        // next round, and poll ignores negative descriptors until then.
        if (held[i].fd() < 0 && held[i].connect(tools_port())) connects.fetch_add(1);
        fds[i] = {held[i].fd(), POLLIN, 0};
      }
      // The 10 ms limit lets the loop look at stop regularly even when no connection changes.
      if (::poll(fds.data(), nfds_t(fds.size()), 10) <= 0) continue;
      for (size_t i = 0; i < held.size(); ++i)  // closed by the server: at once again
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && held[i].closed_by_peer(100)) held[i].close();
    }
  });
  // A failed ASSERT returns from the test early, and destroying a thread that is still joinable
  // ends the process. Declared after the thread and the flag, this guard is destroyed before them;
  // it sets stop first, as join would otherwise wait forever.
  struct Join {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~Join() {
      stop.store(true);
      thread.join();
    }
  } join{stop, squatter};
  // Past the first round: the server has turned squatters away and they have come back.
  ASSERT_TRUE(wait_until([&] { return connects.load() > int(3 * detail::kToolsMaxPending); }, 10000))
      << connects.load();
  // A waiting connection can still be pushed out by the flood before its hello arrives (the
  // waiting list is bounded); a viewer then connects again, and gets in within a few tries.
  auto viewer_gets_in = [&](ToolsTestClient& viewer) {
    for (int tries = 0; tries < 50; ++tries) {
      // Drops the socket of the failed try before connecting again; on the first try there is
      // nothing to drop.
      viewer.close();
      if (!viewer.connect(tools_port()) || !viewer.send_frame(hello_request(token_))) continue;
      std::optional<std::string> reply = viewer.receive();
      // rfind from position 0 tests for a prefix; the rest of the hello result holds the session
      // id and start time, which are not known here.
      if (reply && reply->rfind(R"({"id":1,"result":{"protocol":0,)", 0) == 0) return true;
    }
    return false;
  };
  for (int attempt = 0; attempt < 20; ++attempt) {
    ToolsTestClient viewer;
    ASSERT_TRUE(viewer_gets_in(viewer)) << attempt;
    EXPECT_EQ(ask(viewer, request("ping", 2)), result_empty(2)) << attempt;
    // Read while this viewer holds the slot. Read after the close, it might already be the new
    // value, and the wait below would then run out.
    uint64_t const serial = detail::tools_server().serial.load();
    viewer.close();  // the slot is free again once the server has seen the viewer go
    ASSERT_TRUE(wait_until([&] { return detail::tools_server().serial.load() != serial; }));
  }
}

TEST_F(ToolsProtocol, ClosingClearsSubscriptions) {
  ToolsTestClient client;
  connect_ready(client);
  EXPECT_EQ(ask(client, request("telemetry.subscribe", 2)), result_empty(2));
  EXPECT_EQ(ask(client, request("log.subscribe", 3)), result_empty(3));
  EXPECT_TRUE(tools::wants_telemetry());
  client.close();
  // The close is noticed asynchronously, so both flags are polled together rather than checked
  // once.
  EXPECT_TRUE(wait_until([] { return !tools::wants_telemetry() && !detail::tools_server().log_subscribed.load(); }));
}

}  // namespace
