// A developer-tools viewer's requests wake an idle App, which answers them at once instead of
// at its next timed wake-up.
#include <algorithm>
#include <thread>

#include "app_harness.hpp"
#include "tools_fixture.hpp"

namespace quorvex {
namespace {

using namespace testing_support;
using AppTools = ToolsServerTest;

TEST_F(AppTools, AnIdleWindowAnswersARequestAtOnce) {
  App app = test::hidden_app();
  app.load_html("<p>x</p>");
  std::vector<double> answer_ms;
  std::vector<std::string> answers;
  std::thread viewer([&] {
    while (!window::running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // settled: the loop sleeps
    ToolsTestClient client;
    if (client.connect(tools_port()) && client.send_frame(hello_request(token_)) && client.receive()) {
      for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(37 * i));
        auto const sent = std::chrono::steady_clock::now();
        client.send_frame(R"({"method":"dom.document","id":)" + std::to_string(10 + i) + "}");
        answers.push_back(client.receive(2000).value_or("<none>"));
        answer_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
      }
    }
    window::request_quit();
  });
  EXPECT_EQ(app.run(), 0);
  viewer.join();
  ASSERT_EQ(answers.size(), 5u);
  for (size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i].rfind(R"({"id":)" + std::to_string(10 + i), 0), 0u) << answers[i];
    // Answered from the window's own document.
    EXPECT_NE(answers[i].find(R"("result":{"root":{"nid":)"), std::string::npos) << answers[i];
    EXPECT_NE(answers[i].find(R"("tag":"html")"), std::string::npos) << answers[i];
    EXPECT_LT(answer_ms[i], 2000.0) << i;  // answered at all, also on a loaded machine
  }
  // Without the wake-up the idle loop answers at its next timed wake-up, up to 500 ms later, so
  // most answers would be slow; one slow answer on a busy machine is no fault.
  std::sort(answer_ms.begin(), answer_ms.end());
  EXPECT_LT(answer_ms[answer_ms.size() / 2], 150.0);
  EXPECT_LE(app.frame_telemetry().frame, 3u);  // answering rendered nothing
}

}  // namespace
}  // namespace quorvex
