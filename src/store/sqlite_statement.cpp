#include "store/sqlite_statement.h"

#include <sqlite3.h>

#include <limits>

#include "util/utf8.h"

namespace sentrel::store::sql {

namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "integer";
    case SQLITE_FLOAT:
      return "real";
    case SQLITE_TEXT:
      return "text";
    case SQLITE_BLOB:
      return "blob";
    default:
      return "null";
  }
}

}  // namespace

namespace {

Result<sqlite3_stmt*> prepare_raw(sqlite3* db, std::string_view sql, unsigned int flags) {
  sqlite3_stmt* statement = nullptr;
  const int rc =
      sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    return fail(sqlite3_errmsg(db));
  }
  return statement;
}

}  // namespace

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
  auto statement = prepare_raw(db, sql, 0);
  if (!statement) return fail(statement.error());
  return Statement(db, *statement, /*lent=*/nullptr, /*reused=*/false);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      statement_(std::exchange(other.statement_, nullptr)),
      lent_(std::exchange(other.lent_, nullptr)),
      reused_(other.reused_) {}

Statement::~Statement() {
  if (lent_ == nullptr) {
    sqlite3_finalize(statement_);
  } else if (statement_ != nullptr) {
    // Back to the connection: no row pending, no value of this use left bound.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    *lent_ = false;
  }
}

Connection::~Connection() {
  for (const auto& [sql, kept] : kept_) sqlite3_finalize(kept.statement);
}

Result<Statement> Connection::statement(std::string_view sql) {
  if (const auto found = kept_.find(sql); found != kept_.end()) {
    Kept& kept = found->second;
    // A statement still lent out (a query inside a query of the same text) is not shared.
    if (kept.lent) return Statement::prepare(db_, sql);
    kept.lent = true;
    return Statement(db_, kept.statement, &kept.lent, /*reused=*/true);
  }
  auto prepared = prepare_raw(db_, sql, SQLITE_PREPARE_PERSISTENT);
  if (!prepared) return fail(prepared.error());
  Kept& kept = kept_.emplace(std::string(sql), Kept{*prepared, true}).first->second;
  return Statement(db_, kept.statement, &kept.lent, /*reused=*/false);
}

std::string first_step_error(const Statement& statement, sqlite3* db, std::string_view sql,
                             const std::string& cause) {
  if (statement.reused()) {
    if (auto fresh = Statement::prepare(db, sql); !fresh) return "prepare: " + fresh.error();
  }
  return "query: " + cause;
}

Status Statement::bind_all(const std::vector<Param>& params) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(params[i])) {
      rc = sqlite3_bind_null(statement_, index);
    } else if (const auto* signed_value = std::get_if<std::int64_t>(&params[i])) {
      rc = sqlite3_bind_int64(statement_, index, *signed_value);
    } else if (const auto* unsigned_value = std::get_if<std::uint64_t>(&params[i])) {
      if (*unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return fail("parameter " + std::to_string(index) + ": " + std::to_string(*unsigned_value) +
                    " is out of range for a 64-bit integer");
      }
      rc = sqlite3_bind_int64(statement_, index, static_cast<sqlite3_int64>(*unsigned_value));
    } else if (const auto* real_value = std::get_if<double>(&params[i])) {
      rc = sqlite3_bind_double(statement_, index, *real_value);
    } else {
      const auto text = std::get<std::string_view>(params[i]);
      // A null pointer would bind SQL NULL; an empty text must stay an empty text.
      const char* data = text.data() != nullptr ? text.data() : "";
      rc = sqlite3_bind_text64(statement_, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    if (rc != SQLITE_OK) return fail(sqlite3_errmsg(db_));
  }
  return ok();
}

Result<bool> Statement::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(sqlite3_errmsg(db_));
}

std::string Statement::column_error(int column, std::string_view expected) const {
  const char* name = sqlite3_column_name(statement_, column);
  return "column " + std::to_string(column) + " (" + (name != nullptr ? name : "?") +
         "): expected " + std::string(expected) + ", found " +
         type_name(sqlite3_column_type(statement_, column));
}

Result<std::string> Statement::text(int column) const {
  if (sqlite3_column_type(statement_, column) != SQLITE_TEXT)
    return fail(column_error(column, "text"));
  const auto* bytes = sqlite3_column_text(statement_, column);
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
  std::string value(reinterpret_cast<const char*>(bytes), size);
  if (!util::is_valid_utf8(value)) return fail(column_error(column, "UTF-8 text"));
  return value;
}

Result<std::optional<std::string>> Statement::optional_text(int column) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::optional<std::string>();
  auto value = text(column);
  if (!value) return fail(value.error());
  return std::optional<std::string>(std::move(*value));
}

Result<std::int64_t> Statement::integer(int column) const {
  if (sqlite3_column_type(statement_, column) != SQLITE_INTEGER) {
    return fail(column_error(column, "integer"));
  }
  return static_cast<std::int64_t>(sqlite3_column_int64(statement_, column));
}

Result<std::uint64_t> Statement::unsigned_integer(int column) const {
  auto value = integer(column);
  if (!value) return fail(value.error());
  if (*value < 0) return fail(column_error(column, "a non-negative integer"));
  return static_cast<std::uint64_t>(*value);
}

Result<double> Statement::real(int column) const {
  const int type = sqlite3_column_type(statement_, column);
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return fail(column_error(column, "real"));
  return sqlite3_column_double(statement_, column);
}

namespace {

// Stores a reader's value in the field, or answers its error.
template <class Value, class Field>
Status assign(Result<Value> value, Field& out) {
  if (!value) return fail(value.error());
  out = std::move(*value);
  return ok();
}

}  // namespace

Status Statement::read(int column, std::string& out) const {
  return assign(text(column), out);
}

Status Statement::read(int column, std::uint64_t& out) const {
  return assign(unsigned_integer(column), out);
}

Status Statement::read(int column, std::int64_t& out) const {
  return assign(integer(column), out);
}

Status Statement::read(int column, double& out) const {
  return assign(real(column), out);
}

Status Statement::read(int column, bool& out) const {
  return assign(integer(column).map([](std::int64_t value) { return value != 0; }), out);
}

Status Statement::read(int column, std::optional<std::string>& out) const {
  return assign(optional_text(column), out);
}

Status run(Statement& statement, const std::vector<Param>& params) {
  if (auto bound = statement.bind_all(params); !bound) return fail(bound.error());
  while (true) {
    auto has_row = statement.step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) return ok();
  }
}

Status execute(Connection& connection, std::string_view sql, const std::vector<Param>& params) {
  auto statement = connection.statement(sql);
  if (!statement) return fail(statement.error());
  return run(*statement, params);
}

Status execute(sqlite3* db, std::string_view sql) {
  auto statement = Statement::prepare(db, sql);
  if (!statement) return fail(statement.error());
  return run(*statement, {});
}

std::uint64_t count_or_zero(Connection& connection, std::string_view sql) {
  const auto counted = query<std::uint64_t>(connection, sql, {},
                                            [](Statement& row) { return row.unsigned_integer(0); });
  return counted && !counted->empty() ? counted->front() : 0;
}

Status execute_batch(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string cause = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return fail(cause);
  }
  return ok();
}

}  // namespace sentrel::store::sql
