#include "commands/dispatch.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "fakes/fake_platform.h"
#include "fakes/recording_app_handle.h"

namespace sentrel {
namespace {

using commands::ArgReader;
using commands::BoundHandler;
using commands::CommandEntry;
using commands::Responder;
using commands::WindowRule;
using nlohmann::json;

int g_runs = 0;                  // handler runs, counted by the test table below
std::vector<Responder> g_later;  // calls that the "later" handler answers afterwards

const std::array<CommandEntry, 6> kTable{{
    {"echo", WindowRule::kAnyWindow,
     [](platform::AppHandle&, const ArgReader& args) -> Result<BoundHandler> {
       auto text = args.text("text");
       if (!text) return fail(text.error());
       return BoundHandler([text = *text](const Responder& responder) {
         ++g_runs;
         responder.answer(commands::json_string(text));
       });
     }},
    {"secret", WindowRule::kMainOnly,
     [](platform::AppHandle&, const ArgReader& args) -> Result<BoundHandler> {
       auto flag = args.boolean("flag");
       if (!flag) return fail(flag.error());
       return BoundHandler([](const Responder& responder) {
         ++g_runs;
         responder.answer(commands::answer_null());
       });
     }},
    {"boom", WindowRule::kAnyWindow,
     [](platform::AppHandle&, const ArgReader&) -> Result<BoundHandler> {
       return BoundHandler([](const Responder&) { throw std::logic_error("bad state"); });
     }},
    {"silent", WindowRule::kAnyWindow,
     [](platform::AppHandle&, const ArgReader&) -> Result<BoundHandler> {
       return BoundHandler([](const Responder& responder) { responder.release(); });
     }},
    {"dropped", WindowRule::kAnyWindow,
     [](platform::AppHandle&, const ArgReader&) -> Result<BoundHandler> {
       return BoundHandler([](const Responder&) {});
     }},
    {"later", WindowRule::kAnyWindow,
     [](platform::AppHandle&, const ArgReader&) -> Result<BoundHandler> {
       return BoundHandler([](const Responder& responder) { g_later.push_back(responder); });
     }},
}};

struct Answer {
  int count = 0;
  std::optional<Result<std::string>> last;
};

class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() {
    app_.runtime_ = std::make_unique<testing::InlineRuntime>();
    g_runs = 0;
    g_later.clear();
  }

  bool route(const std::string& name, json args, const std::string& window, Answer& answer) {
    platform::CommandCall call{name, std::move(args), window, [&answer](Result<std::string> r) {
                                 ++answer.count;
                                 answer.last = std::move(r);
                               }};
    return commands::dispatch_in(kTable, app_, std::move(call));
  }

  testing::RecordingAppHandle app_;
};

TEST_F(DispatchTest, RoutesByExactNameAndAnswersOnce) {
  Answer answer;
  EXPECT_TRUE(route("echo", json{{"text", "hi"}}, "quickask", answer));
  EXPECT_EQ(answer.count, 1);
  EXPECT_EQ(answer.last->value(), "\"hi\"");

  Answer none;
  for (const char* name : {"Echo", "echo ", "ech", ""}) {
    EXPECT_FALSE(route(name, json{{"text", "hi"}}, "main", none)) << name;
  }
  EXPECT_EQ(none.count, 0);
}

TEST_F(DispatchTest, ArgumentsFirstThenTheWindowThenTheHandler) {
  struct Case {
    const char* name;
    json args;
    const char* window;
    std::string error;  // empty: the handler runs
  };
  const Case cases[] = {
      {"secret", json{{"flag", true}}, "main", ""},
      {"secret", json{{"flag", true}}, "quickask", "command not permitted from window 'quickask'"},
      {"secret", json{{"flag", true}, {"window", "main"}}, "overlay",
       "command not permitted from window 'overlay'"},
      {"secret", json{{"flag", "yes"}}, "quickask",
       "invalid args `flag` for command `secret`: expected a boolean, found a string"},
      {"echo", json::object(), "main",
       "invalid args `text` for command `echo`: missing required key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args.dump() + " " + c.window);
    g_runs = 0;
    Answer answer;
    ASSERT_TRUE(route(c.name, c.args, c.window, answer));
    ASSERT_EQ(answer.count, 1);
    if (c.error.empty()) {
      EXPECT_TRUE(*answer.last);
      EXPECT_EQ(g_runs, 1);
    } else {
      EXPECT_EQ(answer.last->error(), c.error);
      EXPECT_EQ(g_runs, 0);
    }
  }
}

TEST_F(DispatchTest, AFaultingOrForgetfulHandlerStillAnswersAndASilentOneNever) {
  Answer boom;
  EXPECT_TRUE(route("boom", json::object(), "main", boom));
  ASSERT_EQ(boom.count, 1);
  EXPECT_EQ(boom.last->error(), "task failed: bad state");

  // A handler that lets go of its call without answering (a continuation that never
  // came) does not leave the page waiting.
  Answer dropped;
  EXPECT_TRUE(route("dropped", json::object(), "main", dropped));
  ASSERT_EQ(dropped.count, 1);
  EXPECT_EQ(dropped.last->error(), "task failed: the command ended without an answer");

  Answer silent;
  EXPECT_TRUE(route("silent", json::object(), "main", silent));
  EXPECT_EQ(silent.count, 0);
}

TEST_F(DispatchTest, AHandlerMayAnswerLaterButOnlyOnce) {
  Answer answer;
  EXPECT_TRUE(route("later", json::object(), "main", answer));
  EXPECT_EQ(answer.count, 0);
  ASSERT_EQ(g_later.size(), 1u);
  g_later[0].answer(commands::json_string("first"));
  g_later[0].answer(commands::json_string("second"));
  g_later.clear();  // the last copy goes: the call is answered already
  EXPECT_EQ(answer.count, 1);
  EXPECT_EQ(answer.last->value(), "\"first\"");
}

TEST_F(DispatchTest, RoutingOnlyStartsATask) {
  struct Deferred final : platform::Runtime {
    void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    void spawn_blocking(std::function<void()> job) override { job(); }
    std::shared_ptr<platform::Timer> start_timer(std::chrono::milliseconds,
                                                 std::function<void()>) override {
      return std::make_shared<testing::InertTimer>();
    }
    std::vector<std::function<void()>> tasks;
  };
  auto deferred = std::make_unique<Deferred>();
  Deferred& runtime = *deferred;
  app_.runtime_ = std::move(deferred);
  Answer answer;
  EXPECT_TRUE(route("echo", json{{"text", "later"}}, "main", answer));
  EXPECT_EQ(answer.count, 0);
  ASSERT_EQ(runtime.tasks.size(), 1u);
  runtime.tasks[0]();
  EXPECT_EQ(answer.count, 1);
}

}  // namespace
}  // namespace sentrel
