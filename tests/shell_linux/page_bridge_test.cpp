#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "gtk_test_support.h"
#include "platform/linux/asset_server.h"
#include "platform/linux/bridge_router.h"
#include "platform/linux/embedded_assets.h"
#include "platform/linux/page_host.h"
#include "shell/app_config.h"

namespace sentrel::desktop {
namespace {

using nlohmann::json;
using sentrel::testing::pump_until;

// An event payload that would run script if it were ever spliced into script text.
constexpr const char* kHostilePayload =
    R"({"for":"%s","s":"</script><script>window.__pwned=true</script>","q":"\"');window.__pwned=true;('","l":"\u2028\u2029","n":1})";

std::string hostile_payload(const std::string& label) {
  std::string text = kHostilePayload;
  text.replace(text.find("%s"), 2, label);
  return text;
}

class PageBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sentrel::testing::init_gtk()) << "no display";
    PageHost::Options options;
    options.assets = embedded_assets();
    options.policy =
        content_security_policy(lib::app_config().content_security_policy, inline_script_hashes());
    host_ = std::make_unique<PageHost>(
        options,
        [this](const std::string& label, const std::string& message,
               std::unique_ptr<BridgeReply> reply) {
          route_bridge_message(lib::app_config().grants, label, message,
                               answer_on_ui_thread(std::move(reply)), services());
        },
        nullptr);
  }

  void TearDown() override {
    host_.reset();
    for (auto& worker : workers_) worker.join();
  }

  BridgeServices services() {
    BridgeServices services;
    services.dispatch = [this](platform::CommandCall call) { return dispatch(std::move(call)); };
    services.open_url = [this](std::string_view url) {
      opened_.emplace_back(url);
      return ok();
    };
    services.window_op = [this](std::string_view label, std::string_view op) {
      window_ops_.push_back(std::string(label) + ":" + std::string(op));
      return ok();
    };
    return services;
  }

  bool dispatch(platform::CommandCall call) {
    calls_.push_back(call.name + "@" + call.window);
    if (call.name == "echo") {
      // Answered later from another thread, as the command tasks do.
      workers_.emplace_back([call = std::move(call)] {
        call.respond(json{{"args", call.args}, {"window", call.window}}.dump());
      });
      return true;
    }
    if (call.name == "fails") {
      call.respond(fail("it failed \"badly\" </script>"));
      return true;
    }
    if (call.name == "drop") {
      // The handler ends without answering; its copy of the call dies on another thread.
      workers_.emplace_back([call = std::move(call)] {});
      return true;
    }
    if (call.name == "ready") {
      call.respond(std::string("null"));
      host_->emit("test:event\"); window.__pwned = true; (\"", hostile_payload(call.window));
      host_->emit("test:event", hostile_payload(call.window));
      host_->emit("test:done", json{{"for", call.window}}.dump());
      return true;
    }
    if (call.name == "report") {
      reports_[call.window] = call.args;
      call.respond(std::string("null"));
      return true;
    }
    return false;
  }

  static platform::WindowConfig window(const std::string& label, const std::string& page) {
    platform::WindowConfig config;
    config.label = label;
    config.page = page;
    config.width = 400;
    config.height = 300;
    config.visible = false;
    return config;
  }

  std::unique_ptr<PageHost> host_;
  std::vector<std::thread> workers_;
  std::vector<std::string> calls_;
  std::vector<std::string> opened_;
  std::vector<std::string> window_ops_;
  std::map<std::string, json> reports_;
};

TEST_F(PageBridge, CommandsEventsGrantsAndPolicyFromInsideThePages) {
  ASSERT_TRUE(host_->create_window(window("main", "index.html")));
  ASSERT_TRUE(host_->create_window(window("quickask", "index.html#quickask")));
  ASSERT_TRUE(pump_until([&] { return reports_.size() == 2; })) << "pages did not report";

  for (const std::string label : {"main", "quickask"}) {
    SCOPED_TRACE(label);
    const json& report = reports_.at(label);
    EXPECT_EQ(report["label"], label);
    // The shell names the calling window; an argument called "window" changes nothing.
    EXPECT_EQ(report["echo"]["ok"]["window"], label);
    EXPECT_EQ(report["echo"]["ok"]["args"]["text"], "</script>\"'");
    EXPECT_EQ(report["noArgs"]["ok"]["args"], json::object());
    // Rejections carry the error text itself, as a string.
    EXPECT_EQ(report["fails"]["error"], "it failed \"badly\" </script>");
    EXPECT_EQ(report["fails"]["type"], "string");
    EXPECT_EQ(report["unknown"]["error"], "command no_such_command not found");
    EXPECT_EQ(report["dropped"]["error"], "the shell dropped the request");
    EXPECT_EQ(report["hide"]["ok"], nullptr);
    // Payloads arrive as values, once per listener still subscribed; nothing ran.
    ASSERT_EQ(report["received"].size(), 1U);
    EXPECT_EQ(report["received"][0], json::parse(hostile_payload(label)));
    EXPECT_EQ(report["pwned"], false);
    // The policy blocks inline script without a hash and script of another origin.
    EXPECT_EQ(report["inlineRan"], false);
    EXPECT_EQ(report["foreign"], "error");
    EXPECT_GE(report["violations"].size(), 2U);
  }
  EXPECT_EQ(reports_.at("main")["openHttps"]["ok"], nullptr);
  EXPECT_EQ(reports_.at("main")["openFile"]["error"],
            "not allowed: only http, https and mailto links can be opened");
  EXPECT_EQ(reports_.at("quickask")["openHttps"]["error"], "not allowed");
  EXPECT_EQ(reports_.at("quickask")["openFile"]["error"], "not allowed");
  EXPECT_EQ(opened_, std::vector<std::string>{"https://norva.example/docs"});
  std::sort(window_ops_.begin(), window_ops_.end());
  EXPECT_EQ(window_ops_, (std::vector<std::string>{"main:hide", "quickask:hide"}));
}

TEST_F(PageBridge, TheOverlayInlineScriptRunsThroughItsHash) {
  ASSERT_FALSE(inline_script_hashes().empty());
  ASSERT_TRUE(host_->create_window(window("overlay", "/overlay.html")));
  ASSERT_TRUE(pump_until([&] { return reports_.count("overlay") == 1; }));
  EXPECT_EQ(reports_.at("overlay")["overlayInline"], true);
}

TEST_F(PageBridge, WindowsAnswerByLabelUntilClosed) {
  ASSERT_TRUE(host_->create_window(window("main", "index.html")));
  EXPECT_FALSE(host_->create_window(window("main", "index.html")));
  EXPECT_EQ(host_->is_visible("main"), Result<bool>(false));
  ASSERT_TRUE(host_->show("main"));
  EXPECT_EQ(host_->is_visible("main"), Result<bool>(true));
  ASSERT_TRUE(host_->hide("main"));
  EXPECT_EQ(host_->is_visible("main"), Result<bool>(false));
  EXPECT_EQ(host_->show("nope").error(), "window not found: nope");

  gtk_widget_destroy(host_->window_widget("main"));
  EXPECT_FALSE(host_->has_window("main"));
  EXPECT_FALSE(host_->show("main"));
}

TEST_F(PageBridge, PagesOfOtherOriginsNeverReachTheBridge) {
  ASSERT_TRUE(host_->create_window(window("main", "index.html")));
  ASSERT_TRUE(pump_until([&] { return reports_.count("main") == 1; }));
  const std::size_t calls_before = calls_.size();

  // Another origin whose page calls the bridge as soon as it runs (the test page under a
  // host of its own), tried in the window itself, in a frame and in a new window.
  ASSERT_TRUE(host_->eval("main",
                          "(() => {"
                          "  const foreign = 'norva-ui://elsewhere/index.html';"
                          "  const frame = document.createElement('iframe');"
                          "  frame.src = foreign;"
                          "  document.body.appendChild(frame);"
                          "  window.open(foreign);"
                          "  location.href = foreign;"
                          "  setTimeout(() => window.__NORVA__.invoke('report',"
                          "    { stayed: location.href }), 1500);"
                          "})()"));
  ASSERT_TRUE(pump_until([&] { return reports_.at("main").contains("stayed"); }))
      << "the page left its own origin";
  EXPECT_EQ(reports_.at("main")["stayed"], "norva-ui://app/index.html");
  pump_until([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(std::vector<std::string>(calls_.begin() + static_cast<std::ptrdiff_t>(calls_before),
                                     calls_.end()),
            std::vector<std::string>{"report@main"});
}

TEST_F(PageBridge, OnlyTheOwnOriginIsNavigable) {
  EXPECT_TRUE(host_->is_own_origin("norva-ui://app/index.html#quickask"));
  EXPECT_TRUE(host_->is_own_origin("norva-ui://app"));
  EXPECT_FALSE(host_->is_own_origin("norva-ui://app.evil/index.html"));
  EXPECT_FALSE(host_->is_own_origin("https://norva.example/"));
  EXPECT_FALSE(host_->is_own_origin("about:blank"));
  EXPECT_EQ(host_->page_url("/overlay.html"), "norva-ui://app/overlay.html");
}

TEST(PageHostOrigin, ADevelopmentServerIsTheOwnOriginInstead) {
  ASSERT_TRUE(sentrel::testing::init_gtk());
  PageHost::Options options;
  options.dev_server = "http://localhost:1420/";
  PageHost host(options, nullptr, nullptr);
  EXPECT_EQ(host.page_url("index.html#quickask"), "http://localhost:1420/index.html#quickask");
  EXPECT_TRUE(host.is_own_origin("http://localhost:1420/index.html"));
  EXPECT_FALSE(host.is_own_origin("http://localhost:14200/index.html"));
  EXPECT_FALSE(host.is_own_origin("norva-ui://app/index.html"));
}

}  // namespace
}  // namespace sentrel::desktop
