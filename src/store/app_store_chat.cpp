// Chat sessions and their messages. Sessions and messages are tied only by equal ids.
#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "store/app_store.h"
#include "store/sqlite_statement.h"
#include "util/clock.h"
#include "util/crypto.h"
#include "util/utf8.h"

namespace sentrel::store {

namespace {

constexpr std::size_t kTitleChars = 64;

// The first 64 characters (not bytes) of the message, with "…" when it was longer.
std::string title_from(std::string_view content) {
  std::string title(util::take_chars(content, kTitleChars));
  if (title.size() < content.size()) title += "\u2026";
  return title;
}

Result<ChatSession> read_session(sql::Statement& row) {
  ChatSession session;
  std::int64_t count = 0;
  if (auto read = row.read_columns(session.id, session.title, session.created_at,
                                   session.updated_at, count);
      !read) {
    return fail(read.error());
  }
  session.message_count = static_cast<std::uint32_t>(count);  // the low 32 bits
  return session;
}

Result<ChatMessage> read_message(sql::Statement& row) {
  ChatMessage message;
  if (auto read = row.read_columns(message.role, message.content, message.ts); !read) {
    return fail(read.error());
  }
  return message;
}

}  // namespace

Result<std::string> AppStore::chat_default_session() {
  {
    auto guard = state_.lock();
    if (!guard) return fail("lock: " + guard.error());
    const auto latest = sql::query<std::string>(
        (*guard)->connection, "SELECT id FROM chat_sessions ORDER BY updated_at DESC LIMIT 1", {},
        [](sql::Statement& row) { return row.text(0); });
    if (latest && !latest->empty()) return latest->front();
  }
  // The lock is released first: creating a session takes it again on its own.
  return chat_new_session();
}

Result<std::string> AppStore::chat_new_session() {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  std::string id = util::new_uuid_v4();
  const std::uint64_t now = util::unix_ms();
  auto inserted = sql::execute(
      (*guard)->connection,
      "INSERT INTO chat_sessions (id, title, created_at, updated_at) VALUES (?1,'',?2,?2)",
      {id, now});
  if (!inserted) return fail("new session: " + inserted.error());
  return id;
}

Result<std::vector<ChatSession>> AppStore::chat_sessions() {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  auto sessions =
      sql::query<ChatSession>((*guard)->connection,
                              "SELECT s.id, s.title, s.created_at, s.updated_at, "
                              "(SELECT COUNT(*) FROM chat_messages m WHERE m.session_id = s.id) "
                              "FROM chat_sessions s ORDER BY s.updated_at DESC LIMIT 100",
                              {}, read_session);
  if (!sessions) return sessions;
  // The most recently updated session is listed even when empty (a new chat); other
  // empty sessions are left out of the list but stay stored.
  if (sessions->size() > 1) {
    sessions->erase(std::remove_if(sessions->begin() + 1, sessions->end(),
                                   [](const ChatSession& s) { return s.message_count == 0; }),
                    sessions->end());
  }
  return sessions;
}

Status AppStore::chat_append(std::string_view session_id, std::string_view role,
                             std::string_view content, std::uint64_t ts) {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  sql::Connection& db = (*guard)->connection;
  const std::string id = util::new_uuid_v4();
  if (auto inserted = sql::execute(db,
                                   "INSERT INTO chat_messages (id, session_id, role, content, ts) "
                                   "VALUES (?1,?2,?3,?4,?5)",
                                   {id, session_id, role, content, ts});
      !inserted) {
    return fail("chat insert: " + inserted.error());
  }
  if (role == "user") {
    const std::string title = title_from(content);
    if (auto titled = sql::execute(
            db, "UPDATE chat_sessions SET title = ?2, updated_at = ?3 WHERE id = ?1 AND title = ''",
            {session_id, title, ts});
        !titled) {
      return fail("title session: " + titled.error());
    }
  }
  if (auto touched = sql::execute(db, "UPDATE chat_sessions SET updated_at = ?2 WHERE id = ?1",
                                  {session_id, ts});
      !touched) {
    return fail("touch session: " + touched.error());
  }
  return ok();
}

Result<std::vector<ChatMessage>> AppStore::chat_recent(std::string_view session_id,
                                                       std::uint32_t limit) {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  auto messages =
      sql::query<ChatMessage>((*guard)->connection,
                              "SELECT role, content, ts FROM chat_messages WHERE session_id = ?1 "
                              "ORDER BY ts DESC, rowid DESC LIMIT ?2",
                              {session_id, std::int64_t{limit}}, read_message);
  if (messages) std::reverse(messages->begin(), messages->end());
  return messages;
}

Status AppStore::chat_clear(std::string_view session_id) {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  if (auto cleared = sql::execute((*guard)->connection,
                                  "DELETE FROM chat_messages WHERE session_id = ?1", {session_id});
      !cleared) {
    return fail("chat clear: " + cleared.error());
  }
  return ok();
}

Status AppStore::chat_clear_all() {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  if (auto cleared = sql::execute((*guard)->connection, "DELETE FROM chat_messages"); !cleared) {
    return fail("chat clear: " + cleared.error());
  }
  if (auto cleared = sql::execute((*guard)->connection, "DELETE FROM chat_sessions"); !cleared) {
    return fail("sessions clear: " + cleared.error());
  }
  return ok();
}

Status AppStore::chat_delete_session(std::string_view session_id) {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  if (auto deleted = sql::execute((*guard)->connection,
                                  "DELETE FROM chat_messages WHERE session_id = ?1", {session_id});
      !deleted) {
    return fail("delete session messages: " + deleted.error());
  }
  if (auto deleted = sql::execute((*guard)->connection, "DELETE FROM chat_sessions WHERE id = ?1",
                                  {session_id});
      !deleted) {
    return fail("delete session: " + deleted.error());
  }
  return ok();
}

}  // namespace sentrel::store
