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
using commands::Reply;
using commands::WindowRule;
using nlohmann::json;

int g_runs = 0;  // handler runs, counted by the test table below

const std::array<CommandEntry, 4> kTable{{
    {"echo", WindowRule::kAnyWindow,
     [](platform::AppHandle&, const ArgReader& args) -> Result<BoundHandler> {
       auto text = args.text("text");
       if (!text) return fail(text.error());
       return BoundHandler([text = *text]() -> Reply {
         ++g_runs;
         return Result<std::string>(commands::json_string(text));
       });
     }},
    {"secret", WindowRule::kMainOnly,
     [](platform::AppHandle&, const ArgReader& args) -> Result<BoundHandler> {
       auto flag = args.boolean("flag");
       if (!flag) return fail(flag.error());
       return BoundHandler([]() -> Reply {
         ++g_runs;
         return commands::answer_null();
       });
     }},
    {"boom", WindowRule::kAnyWindow,
     [](platform::AppHandle&, const ArgReader&) -> Result<BoundHandler> {
       return BoundHandler([]() -> Reply { throw std::logic_error("bad state"); });
     }},
    {"silent", WindowRule::kAnyWindow,
     [](platform::AppHandle&, const ArgReader&) -> Result<BoundHandler> {
       return BoundHandler([]() -> Reply { return std::nullopt; });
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

TEST_F(DispatchTest, AFaultingHandlerStillAnswersAndASilentOneNever) {
  Answer boom;
  EXPECT_TRUE(route("boom", json::object(), "main", boom));
  ASSERT_EQ(boom.count, 1);
  EXPECT_EQ(boom.last->error(), "task failed: bad state");

  Answer silent;
  EXPECT_TRUE(route("silent", json::object(), "main", silent));
  EXPECT_EQ(silent.count, 0);
}

TEST_F(DispatchTest, RoutingOnlyStartsATask) {
  struct Deferred final : platform::Runtime {
    void spawn(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    void spawn_blocking(std::function<void()> job) override { job(); }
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
