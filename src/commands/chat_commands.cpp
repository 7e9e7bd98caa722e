#include "commands/chat_commands.h"

#include "cloud/account.h"
#include "cloud/chat_stream.h"
#include "commands/chat_messages.h"
#include "commands/handler_support.h"
#include "commands/machine_check.h"
#include "platform/runtime.h"
#include "store/settings.h"
#include "util/json_read.h"

namespace sentrel::commands {

namespace {

constexpr std::uint32_t kLoadCount = 80;

// A named session is used as given, without looking it up; otherwise the default one.
Result<std::string> choose_session(store::AppStore& store,
                                   const std::optional<std::string>& session_id) {
  if (session_id && !session_id->empty()) return *session_id;
  return store.chat_default_session();
}

// The user's words when the last message is {"role":"user","content":<string>}.
std::optional<std::string> last_user_message(const nlohmann::json& messages) {
  if (!messages.is_array() || messages.empty()) return std::nullopt;
  const nlohmann::json& last = messages.back();
  if (json::string_member(last, "role") != "user") return std::nullopt;
  return json::string_member(last, "content");
}

// Hands `then` the context, with a fresh screen verdict added when `attach_screen` asks
// for one; a check that fails only means no verdict.
void with_screen_if_asked(platform::AppHandle& app, bool attach_screen,
                          std::optional<nlohmann::json> context,
                          std::function<void(std::optional<nlohmann::json>)> then) {
  if (!attach_screen) return then(std::move(context));
  run_manual_check(app, [context = std::move(context),
                         then = std::move(then)](Result<Result<store::Verdict>> cycle) mutable {
    if (cycle && *cycle) context = with_screen_verdict(context, **cycle);
    then(std::move(context));
  });
}

void emit_answer_end(platform::AppHandle& app, std::string_view delta, std::string_view model,
                     std::string_view stream_id) {
  app.emit("sentrel:chat-delta", analyze::chat_delta_payload(delta, stream_id));
  app.emit("sentrel:chat-done", analyze::chat_done_payload(model, stream_id));
}

}  // namespace

nlohmann::json with_screen_verdict(const std::optional<nlohmann::json>& context,
                                   const store::Verdict& verdict) {
  nlohmann::json out = context && context->is_object() ? *context : nlohmann::json::object();
  out["screen_verdict"] = store::to_value(verdict);
  return out;
}

Result<std::vector<store::ChatSession>> chat_sessions(platform::AppHandle& app) {
  auto store = require_store(app);
  if (!store) return fail(store.error());
  return (*store)->chat_sessions();
}

Result<std::string> chat_new(platform::AppHandle& app) {
  auto store = require_store(app);
  if (!store) return fail(store.error());
  return (*store)->chat_new_session();
}

Result<std::vector<store::ChatMessage>> chat_load(platform::AppHandle& app,
                                                  const std::optional<std::string>& session_id) {
  auto store = require_store(app);
  if (!store) return fail(store.error());
  auto session = choose_session(**store, session_id);
  if (!session) return fail(session.error());
  return (*store)->chat_recent(*session, kLoadCount);
}

Status chat_clear(platform::AppHandle& app, const std::optional<std::string>& session_id) {
  auto store = require_store(app);
  if (!store) return fail(store.error());
  if (session_id && !session_id->empty()) return (*store)->chat_clear(*session_id);
  return (*store)->chat_clear_all();
}

Status chat_delete(platform::AppHandle& app, const std::string& session_id) {
  auto store = require_store(app);
  if (!store) return fail(store.error());
  return (*store)->chat_delete_session(session_id);
}

void chat_send(platform::AppHandle& app, ChatRequest request, platform::Completion<void> done) {
  auto store = require_store(app);
  if (!store) return done(fail(store.error()));
  auto session = choose_session(**store, request.session_id);
  if (!session) return done(fail(session.error()));

  if (auto words = last_user_message(request.messages)) {
    // A message that cannot be stored is still sent.
    (void)(*store)->chat_append(*session, "user", *words, unix_ms(app.clock()));
  }

  const store::StoredAuth account = auth::load_auth(app.keychain());
  const store::SentrelSettings settings = store::load_settings(app.keychain());
  if (account.token.empty()) {
    emit_answer_end(app, kNotSignedInAnswer, "local", request.stream_id);
    (void)(*store)->chat_append(*session, "assistant", kNotSignedInAnswer, unix_ms(app.clock()));
    return done(ok());
  }

  with_screen_if_asked(
      app, request.attach_screen, request.context,
      [&app, store = *store, session = *session, base = settings.proxy_url, token = account.token,
       stream_id = std::move(request.stream_id), messages = std::move(request.messages),
       done = std::move(done)](std::optional<nlohmann::json> context) {
        app.runtime().spawn_blocking(
            [&app, store, session, base, token, stream_id, messages, context = std::move(context)] {
              auto answer = analyze::chat_stream(app, base, token, stream_id, messages, context);
              if (!answer) {
                emit_answer_end(app, friendly_chat_error(answer.error()), "error", stream_id);
                return;
              }
              if (!answer->empty()) {
                (void)store->chat_append(session, "assistant", *answer, unix_ms(app.clock()));
              }
            });
        done(ok());
      });
}

void quickask_ask(platform::AppHandle& app, const std::string& stream_id,
                  const std::string& question, bool attach_screen,
                  platform::Completion<void> done) {
  // No sign-in test: with an empty token the stream refuses without sending anything.
  const store::StoredAuth account = auth::load_auth(app.keychain());
  const store::SentrelSettings settings = store::load_settings(app.keychain());
  const nlohmann::json messages =
      nlohmann::json::array({{{"role", "user"}, {"content", question}}});
  with_screen_if_asked(
      app, attach_screen, nlohmann::json{{"surface", "quickask"}},
      [&app, base = settings.proxy_url, token = account.token, stream_id, messages,
       done = std::move(done)](std::optional<nlohmann::json> context) {
        app.runtime().spawn_blocking(
            [&app, base, token, stream_id, messages, context = std::move(context)] {
              auto answer = analyze::chat_stream(app, base, token, stream_id, messages, context);
              if (!answer) {
                emit_answer_end(app, quickask_error_delta(answer.error()), "error", stream_id);
              }
            });
        done(ok());
      });
}

}  // namespace sentrel::commands
