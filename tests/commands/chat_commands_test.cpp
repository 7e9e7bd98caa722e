#include "commands/chat_commands.h"

#include <gtest/gtest.h>

#include "cloud/chat_stream.h"
#include "command_call.h"
#include "command_fixture.h"
#include "commands/chat_messages.h"
#include "fakes/fake_service.h"
#include "fakes/fake_tools.h"
#include "screen_tools.h"

namespace sentrel {
namespace {

using nlohmann::json;
using testing::invoke;
using testing::Reply;

constexpr const char* kChatPath = "/api/extension/chat";

json user_says(const std::string& words) {
  return json::array(
      {{{"role", "assistant"}, {"content", "Hello"}}, {{"role", "user"}, {"content", words}}});
}

class ChatCommandsTest : public testing::CommandTest {
 protected:
  std::vector<std::pair<std::string, std::string>> stored(const std::string& session) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto messages = store_->chat_recent(session, 100);
    for (const auto& m : messages.value()) {
      out.emplace_back(m.role, m.content);
    }
    return out;
  }

  std::string default_session() { return store_->chat_default_session().value(); }

  // The events of one stream, as (name, payload) pairs.
  std::vector<std::pair<std::string, std::string>> stream_events() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : app_.events()) {
      if (e.name == "sentrel:chat-delta" || e.name == "sentrel:chat-done") {
        out.emplace_back(e.name, e.payload);
      }
    }
    return out;
  }

  testing::FakeTools tools_;
};

TEST_F(ChatCommandsTest, SessionCommands) {
  const auto created = invoke(app_, "sentrel_chat_new");
  ASSERT_TRUE(created.reply) << created.reply.error();
  const std::string id = created.result();
  EXPECT_EQ(id.size(), 36u);
  ASSERT_TRUE(store_->chat_append(id, "user", "first", 10));

  // No id, or an empty one, means the most recently updated session.
  for (const json& args :
       {json::object(), json{{"session_id", ""}}, json{{"session_id", nullptr}}}) {
    EXPECT_EQ(invoke(app_, "sentrel_chat_load", args).reply.value(),
              R"([{"role":"user","content":"first","ts":10}])");
  }
  EXPECT_EQ(invoke(app_, "sentrel_chat_load", json{{"session_id", "unknown"}}).reply.value(), "[]");
  const auto sessions = invoke(app_, "sentrel_chat_sessions").result();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0]["id"], id);
  EXPECT_EQ(sessions[0]["title"], "first");

  // Clearing one session keeps it; clearing without an id removes everything.
  EXPECT_EQ(invoke(app_, "sentrel_chat_clear", json{{"session_id", id}}).reply.value(), "null");
  EXPECT_TRUE(stored(id).empty());
  EXPECT_EQ(invoke(app_, "sentrel_chat_sessions").result().size(), 1u);
  EXPECT_EQ(invoke(app_, "sentrel_chat_clear", json{{"session_id", ""}}).reply.value(), "null");
  EXPECT_EQ(invoke(app_, "sentrel_chat_sessions").result().size(), 0u);

  const std::string other = invoke(app_, "sentrel_chat_new").result();
  EXPECT_EQ(invoke(app_, "sentrel_chat_delete", json{{"session_id", other}}).reply.value(), "null");
  EXPECT_EQ(invoke(app_, "sentrel_chat_sessions").result().size(), 0u);

  app_.set_store(nullptr);
  EXPECT_EQ(invoke(app_, "sentrel_chat_sessions").reply.error(), "store unavailable");
}

TEST_F(ChatCommandsTest, SignedOutAnswersTheCannedReplyWithoutLeavingTheMachine) {
  testing::install_screen_tools(tools_);
  testing::FakeService service;
  const auto outcome = invoke(
      app_, "sentrel_chat_send",
      json{{"stream_id", "s1"}, {"messages", user_says("is this safe?")}, {"attach_screen", true}});
  EXPECT_EQ(outcome.reply.value(), "null");
  EXPECT_EQ(
      stream_events(),
      (std::vector<std::pair<std::string, std::string>>{
          {"sentrel:chat-delta", analyze::chat_delta_payload(commands::kNotSignedInAnswer, "s1")},
          {"sentrel:chat-done", R"({"model":"local","stream_id":"s1"})"}}));
  EXPECT_EQ(
      stored(default_session()),
      (std::vector<std::pair<std::string, std::string>>{
          {"user", "is this safe?"}, {"assistant", std::string(commands::kNotSignedInAnswer)}}));
  EXPECT_TRUE(tools_.calls("screencapture").empty());
  EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(ChatCommandsTest, SignedInStoresTheQuestionFirstAndTheAnswerWhenComplete) {
  sign_in("tok-chat");
  testing::FakeService service;
  Reply stream = Reply::stream(
      {"data: {\"delta\":\"Looks \"}\n", "data: {\"delta\":\"fine.\"}\n", "data: [DONE]\n"});
  stream.hold_after = 1;
  stream.with_header("x-model", "claude-x");
  service.on("POST", kChatPath, stream);

  const std::string session = invoke(app_, "sentrel_chat_new").result();
  const auto outcome = invoke(app_, "sentrel_chat_send",
                              json{{"stream_id", "s2"},
                                   {"messages", user_says("what is this?")},
                                   {"session_id", session},
                                   {"context", {{"verdict", "safe"}}}});
  EXPECT_EQ(outcome.reply.value(), "null");  // answered while the answer still streams
  ASSERT_TRUE(app_.wait_for_events("sentrel:chat-delta", 1));
  EXPECT_EQ(stored(session),
            (std::vector<std::pair<std::string, std::string>>{{"user", "what is this?"}}));
  service.release();
  ASSERT_TRUE(app_.wait_for_events("sentrel:chat-done", 1));
  EXPECT_EQ(app_.events_named("sentrel:chat-done")[0].payload,
            R"({"model":"claude-x","stream_id":"s2"})");
  // The answer is stored just after the done event.
  for (int i = 0; i < 200 && stored(session).size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(stored(session), (std::vector<std::pair<std::string, std::string>>{
                                 {"user", "what is this?"}, {"assistant", "Looks fine."}}));

  const auto received = service.requests();
  ASSERT_EQ(received.size(), 1u);
  const json body = json::parse(received[0].body);
  EXPECT_EQ(body["context"], json::parse(R"({"verdict":"safe"})"));
  EXPECT_EQ(body["messages"], user_says("what is this?"));
  EXPECT_EQ(received[0].header("Authorization"), "Bearer tok-chat");
}

TEST_F(ChatCommandsTest, AFailedRequestShowsTheFriendlyTextAndStoresNoAnswer) {
  sign_in();
  testing::FakeService service;
  service.on("POST", kChatPath, Reply::text(401, "expired"));
  const std::string session = invoke(app_, "sentrel_chat_new").result();
  // The last message is the assistant's: nothing of the user's is stored, it is sent all
  // the same.
  const json messages = json::array({{{"role", "assistant"}, {"content", "Hi"}}});
  invoke(app_, "sentrel_chat_send",
         json{{"stream_id", "s3"}, {"messages", messages}, {"session_id", session}});
  ASSERT_TRUE(app_.wait_for_events("sentrel:chat-done", 1));
  EXPECT_EQ(stream_events(),
            (std::vector<std::pair<std::string, std::string>>{
                {"sentrel:chat-delta",
                 analyze::chat_delta_payload(
                     "Your session expired — sign in again from Settings → Account to keep "
                     "chatting.",
                     "s3")},
                {"sentrel:chat-done", R"({"model":"error","stream_id":"s3"})"}}));
  EXPECT_EQ(service.request_count(), 1u);
  EXPECT_TRUE(stored(session).empty());
}

TEST_F(ChatCommandsTest, AnEmptyAnswerStoresNothing) {
  sign_in();
  testing::FakeService service;
  service.on("POST", kChatPath, Reply::stream({"data: [DONE]\n"}));
  const std::string session = invoke(app_, "sentrel_chat_new").result();
  invoke(app_, "sentrel_chat_send",
         json{{"stream_id", "s4"}, {"messages", user_says("hi")}, {"session_id", session}});
  ASSERT_TRUE(app_.wait_for_events("sentrel:chat-done", 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(stored(session), (std::vector<std::pair<std::string, std::string>>{{"user", "hi"}}));
}

TEST_F(ChatCommandsTest, AttachedScreenAddsTheVerdictOrIsDroppedSilently) {
  sign_in();
  testing::install_screen_tools(tools_);
  testing::FakeService service;
  testing::answer_checks(service);
  service.on("POST", kChatPath, Reply::stream({"data: [DONE]\n"}));

  struct Case {
    const char* label;
    bool screen;
    std::optional<json> context;
    bool expect_verdict;
  };
  const Case cases[] = {
      {"object context", true, json{{"verdict", "x"}}, true},
      {"string context", true, json("page"), true},
      {"no context", true, std::nullopt, true},
      {"failing check", false, json{{"verdict", "x"}}, false},
  };
  std::size_t chats = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (!c.screen) tools_.add("screencapture", "exit 1");  // the permission probe fails
    json args{{"stream_id", c.label}, {"messages", user_says("look")}, {"attach_screen", true}};
    if (c.context) args["context"] = *c.context;
    ASSERT_EQ(invoke(app_, "sentrel_chat_send", args).reply.value(), "null");
    ASSERT_TRUE(app_.wait_for_events("sentrel:chat-done", ++chats));
    json context;
    for (const auto& r : service.requests()) {
      if (r.path() == kChatPath) context = json::parse(r.body)["context"];
    }
    if (!c.expect_verdict) {
      EXPECT_EQ(context, *c.context);
      continue;
    }
    ASSERT_TRUE(context.contains("screen_verdict")) << context.dump();
    EXPECT_EQ(context["screen_verdict"]["verdict"], "safe");
    EXPECT_EQ(context["screen_verdict"]["source"], "manual");
    if (c.context && c.context->is_object()) {
      EXPECT_EQ(context["verdict"], "x");
    } else {
      EXPECT_EQ(context.size(), 1u);
    }
  }
}

TEST_F(ChatCommandsTest, QuickAskNeverStoresAndShowsRawErrors) {
  testing::FakeService service;
  // Signed out: the stream refuses without sending; the panel gets the raw text.
  ASSERT_EQ(invoke(app_, "sentrel_quickask_ask", json{{"stream_id", "q1"}, {"question", "hm?"}},
                   "quickask")
                .reply.value(),
            "null");
  ASSERT_TRUE(app_.wait_for_events("sentrel:chat-done", 1));
  EXPECT_EQ(
      stream_events(),
      (std::vector<std::pair<std::string, std::string>>{
          {"sentrel:chat-delta", R"({"delta":"\n[error] sign in to use chat","stream_id":"q1"})"},
          {"sentrel:chat-done", R"({"model":"error","stream_id":"q1"})"}}));
  EXPECT_EQ(service.request_count(), 0u);

  sign_in();
  service.on("POST", kChatPath, Reply::stream({"data: {\"delta\":\"Yes.\"}\n", "data: [DONE]\n"}));
  invoke(app_, "sentrel_quickask_ask", json{{"stream_id", "q2"}, {"question", "safe?"}},
         "quickask");
  ASSERT_TRUE(app_.wait_for_events("sentrel:chat-done", 2));
  const json body = json::parse(service.requests().at(0).body);
  EXPECT_EQ(body["messages"], json::parse(R"([{"role":"user","content":"safe?"}])"));
  EXPECT_EQ(body["context"], json::parse(R"({"surface":"quickask"})"));
  EXPECT_TRUE(store_->chat_sessions().value().empty());
}

TEST(WithScreenVerdict, KeepsObjectsAndReplacesEverythingElse) {
  const auto verdict = store::Verdict::safe_local("id-1", 5);
  const json generic = store::to_value(verdict);
  EXPECT_EQ(commands::with_screen_verdict(json{{"a", 1}, {"screen_verdict", 0}}, verdict),
            (json{{"a", 1}, {"screen_verdict", generic}}));
  for (const auto& other : {std::optional<json>(), std::optional<json>(json(nullptr)),
                            std::optional<json>(json("s")), std::optional<json>(json::array())}) {
    EXPECT_EQ(commands::with_screen_verdict(other, verdict), (json{{"screen_verdict", generic}}));
  }
}

}  // namespace
}  // namespace sentrel
