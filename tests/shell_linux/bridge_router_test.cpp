#include "platform/linux/bridge_router.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/app_config.h"

namespace sentrel::desktop {
namespace {

using nlohmann::json;

class BridgeRouter : public ::testing::Test {
 protected:
  BridgeRouter() {
    services_.dispatch = [this](platform::CommandCall call) {
      if (call.name != "known") return false;
      dispatched_.push_back(call.window + ":" + call.args.dump());
      args_texts_.push_back(call.args_text);
      call.respond(std::string("[1,2]"));
      call.respond(fail("second answer"));
      return true;
    };
    services_.open_url = [this](std::string_view url) -> Status {
      opened_.emplace_back(url);
      if (url.find("broken") != std::string_view::npos) return fail("no handler");
      return ok();
    };
    services_.window_op = [this](std::string_view label, std::string_view op) {
      window_ops_.push_back(std::string(label) + ":" + std::string(op));
      return ok();
    };
  }

  json route(const std::string& label, const json& message) {
    return route_text(label, message.dump());
  }

  json route_text(const std::string& label, const std::string& message) {
    std::vector<std::string> answers;
    route_bridge_message(
        lib::app_config().grants, label, message,
        [&](std::string reply) { answers.push_back(std::move(reply)); }, services_);
    EXPECT_EQ(answers.size(), 1U) << message;
    return answers.empty() ? json() : json::parse(answers.front());
  }

  BridgeServices services_;
  std::vector<std::string> dispatched_;
  std::vector<std::string> args_texts_;
  std::vector<std::string> opened_;
  std::vector<std::string> window_ops_;
};

TEST_F(BridgeRouter, CommandsRunForEveryWindowWithTheShellsLabel) {
  for (const std::string label : {"main", "overlay", "quickask"}) {
    EXPECT_EQ(route(label, {{"kind", "invoke"}, {"cmd", "known"}, {"args", {{"window", "main"}}}}),
              (json{{"ok", {1, 2}}}));
  }
  EXPECT_EQ(route("main", {{"kind", "invoke"}, {"cmd", "known"}, {"args", nullptr}}),
            (json{{"ok", {1, 2}}}));
  EXPECT_EQ(dispatched_,
            (std::vector<std::string>{R"(main:{"window":"main"})", R"(overlay:{"window":"main"})",
                                      R"(quickask:{"window":"main"})", "main:{}"}));
  EXPECT_EQ(route("main", {{"kind", "invoke"}, {"cmd", "Known"}}),
            (json{{"error", "command Known not found"}}));
  EXPECT_EQ(route("main", {{"kind", "invoke"}, {"cmd", "known"}, {"args", {1}}}),
            (json{{"error", "arguments of command known must be an object"}}));
}

TEST_F(BridgeRouter, ArgumentsArriveWithTheirOwnText) {
  // A repeated key survives only in the text; the settings reader needs to see it.
  const std::string args = R"({ "settings" : {"paused":false,"paused":true} })";
  route_text("main", R"({"kind":"invoke","cmd":"known","args":)" + args + "}");
  route_text("main", R"({"kind":"invoke","cmd":"known"})");
  route_text("main", R"({"kind":"invoke","cmd":"known","args":null})");
  EXPECT_EQ(args_texts_, (std::vector<std::string>{args, "{}", "{}"}));
}

TEST_F(BridgeRouter, DeeplyNestedMessagesAreRefusedBeforeTheyAreRead) {
  const auto invoke_with = [](std::size_t levels) {
    return R"({"kind":"invoke","cmd":"known","args":{"deep":)" + std::string(levels, '[') +
           std::string(levels, ']') + "}}";
  };
  // 20,000 levels: a recursive copy of them would overflow the UI thread's stack.
  for (const std::string& message : {invoke_with(20'000), invoke_with(63)}) {
    EXPECT_EQ(route_text("main", message),
              (json{{"error", "bridge message nested deeper than 64 levels"}}));
  }
  // The message, its arguments and 62 arrays are 64 levels: still a message.
  EXPECT_EQ(route_text("main", invoke_with(62)), (json{{"ok", {1, 2}}}));
  EXPECT_EQ(dispatched_.size(), 1U);
}

TEST_F(BridgeRouter, OpeningUrlsFollowsTheGrants) {
  EXPECT_EQ(route("main", {{"kind", "open_url"}, {"url", "https://norva.example/signin"}}),
            (json{{"ok", nullptr}}));
  EXPECT_EQ(route("overlay", {{"kind", "open_url"}, {"url", "mailto:help@norva.example"}}),
            (json{{"ok", nullptr}}));
  EXPECT_EQ(route("quickask", {{"kind", "open_url"}, {"url", "https://norva.example/"}}),
            (json{{"error", "not allowed"}}));
  EXPECT_EQ(route("main", {{"kind", "open_url"}, {"url", "https://broken.example/"}}),
            (json{{"error", "no handler"}}));
  EXPECT_EQ(route("main", {{"kind", "open_url"}, {"url", "javascript:alert(1)"}}),
            (json{{"error", "not allowed: only http, https and mailto links can be opened"}}));
  EXPECT_EQ(opened_,
            (std::vector<std::string>{"https://norva.example/signin", "mailto:help@norva.example",
                                      "https://broken.example/"}));
}

TEST_F(BridgeRouter, WindowRequestsApplyToTheCallingWindow) {
  EXPECT_EQ(route("quickask", {{"kind", "window"}, {"op", "hide"}, {"label", "main"}}),
            (json{{"ok", nullptr}}));
  EXPECT_EQ(route("overlay", {{"kind", "window"}, {"op", "focus"}}), (json{{"ok", nullptr}}));
  EXPECT_EQ(route("main", {{"kind", "window"}, {"op", "close"}}),
            (json{{"error", "malformed bridge message"}}));
  // A window outside every grant may ask for nothing but commands.
  EXPECT_EQ(route("stranger", {{"kind", "window"}, {"op", "show"}}),
            (json{{"error", "not allowed"}}));
  EXPECT_EQ(window_ops_, (std::vector<std::string>{"quickask:hide", "overlay:focus"}));
}

TEST_F(BridgeRouter, MalformedMessagesAreRejected) {
  for (const char* message : {"", "not json", "[]", R"({"kind":1})", R"({"kind":"invoke"})",
                              R"({"kind":"open_url"})", R"({"kind":"reboot"})"}) {
    EXPECT_EQ(route_text("main", message), (json{{"error", "malformed bridge message"}}))
        << message;
  }
}

TEST(BridgeUrls, OnlyWebAndMailLinksMayBeOpenedFromPages) {
  for (const char* url :
       {"https://norva.example/", "HTTP://norva.example", "mailto:a@b.example",
        "mailto:a@b.example,c@d.example?subject=Hi%20there&body=Line%0Atwo",
        "MAILTO:a@b.example?CC=c@d.example&Bcc=e@f.example&subject=", "mailto:?subject=x"}) {
    EXPECT_TRUE(is_openable_url(url)) << url;
  }
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "norva-sentrel://x?token=a",
                          "x-apple.systempreferences:com.apple", "https:", "https:/x",
                          "mailto:", "ftp://x.example/", "/relative", ""}) {
    EXPECT_FALSE(is_openable_url(url)) << url;
  }
  // Mail links with any other field: some mail clients attach the file a field names.
  for (const char* url :
       {"mailto:?attach=/home/u/.ssh/id_rsa", "mailto:a@b.example?subject=x&attachment=/etc/passwd",
        "mailto:a@b.example?%61ttach=/etc/passwd", "mailto:a@b.example?to=c@d.example",
        "mailto:a@b.example?subject", "mailto:a@b.example?subject=x&", "mailto:a@b.example?"}) {
    EXPECT_FALSE(is_openable_url(url)) << url;
  }
}

}  // namespace
}  // namespace sentrel::desktop
