// A developer-tools viewer's requests wake an idle App, which answers them at once instead of
// at its next timed wake-up.
#include <thread>

#include "app_harness.hpp"
#include "tools_fixture.hpp"

namespace quorvex {
namespace {

using namespace testing_support;
using AppTools = ToolsServerTest;

TEST_F(AppTools, AnIdleWindowAnswersARequestAtOnce) {
  App app = test::hidden_app();
  // An idle window that never wakes by itself: only the requests' wake-up gets them answered.
  app.impl().idle_wait_seconds = 0;
  app.load_html("<p>x</p>");
  std::vector<std::string> answers;
  std::thread viewer([&] {
    while (!window::running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // most likely asleep by now
    ToolsTestClient client;
    if (client.connect(tools_port()) && client.send_frame(hello_request(token_)) && client.receive()) {
      for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(37 * i));
        client.send_frame(R"({"method":"dom.document","id":)" + std::to_string(10 + i) + "}");
        answers.push_back(client.receive().value_or("<none>"));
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
  }
  EXPECT_LE(app.frame_telemetry().frame, 3u);  // answering rendered nothing
}

}  // namespace
}  // namespace quorvex
