#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "util/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sentrel::store::sql {

// A value for one positional parameter. Times, counts, limits and booleans are bound as
// 64-bit signed integers (an unsigned value above the signed range is refused rather
// than stored wrapped), confidences as reals, everything else as text.
using Param = std::variant<std::nullptr_t, std::int64_t, std::uint64_t, double, std::string_view>;

class Connection;

// One prepared statement of fixed SQL text. One made by prepare() is finalised when it
// goes out of scope; one lent by a Connection is reset and unbound instead, and stays
// with the connection. Every error text here is the cause only; callers put their label
// in front.
class Statement {
 public:
  // Error: the database's message.
  [[nodiscard]] static Result<Statement> prepare(sqlite3* db, std::string_view sql);

  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binds the values to ?1, ?2, ... in order. Texts are not copied: they must stay alive
  // until this statement goes out of scope. Error: the value or the database refused.
  [[nodiscard]] Status bind_all(const std::vector<Param>& params);

  // Runs to the next row: true when a row is ready, false when the statement is done.
  // Error: the database's message.
  [[nodiscard]] Result<bool> step();

  // Whether a Connection lent this statement after an earlier use (it was not prepared
  // for this use).
  [[nodiscard]] bool reused() const { return reused_; }

  // Column readers for the current row. Error: the column does not hold that type
  // (text must be valid UTF-8; a real column also accepts an integer).
  [[nodiscard]] Result<std::string> text(int column) const;
  [[nodiscard]] Result<std::optional<std::string>> optional_text(int column) const;
  [[nodiscard]] Result<std::int64_t> integer(int column) const;
  [[nodiscard]] Result<std::uint64_t> unsigned_integer(int column) const;
  [[nodiscard]] Result<double> real(int column) const;

  // Reads the column into a field by the field's type: text, an unsigned or signed
  // integer, a real, a flag (any integer other than 0 is true) or an optional text.
  // Error: as the readers above.
  [[nodiscard]] Status read(int column, std::string& out) const;
  [[nodiscard]] Status read(int column, std::uint64_t& out) const;
  [[nodiscard]] Status read(int column, std::int64_t& out) const;
  [[nodiscard]] Status read(int column, double& out) const;
  [[nodiscard]] Status read(int column, bool& out) const;
  [[nodiscard]] Status read(int column, std::optional<std::string>& out) const;

  // Reads columns 0, 1, 2, ... into the fields in that order; stops at the first column
  // that cannot be read and answers its error.
  template <class... Fields>
  [[nodiscard]] Status read_columns(Fields&... fields) const {
    Status status;
    int column = 0;
    const auto next = [&](auto& field) {
      status = read(column++, field);
      return status.has_value();
    };
    (next(fields) && ...);
    return status;
  }

 private:
  friend class Connection;
  // `lent`: the connection's mark of a kept statement that is lent out, cleared when
  // this handle gives it back; null for a statement this handle owns.
  Statement(sqlite3* db, sqlite3_stmt* statement, bool* lent, bool reused)
      : db_(db), statement_(statement), lent_(lent), reused_(reused) {}
  [[nodiscard]] std::string column_error(int column, std::string_view expected) const;

  sqlite3* db_;
  sqlite3_stmt* statement_;
  bool* lent_;
  bool reused_;
};

// An open database connection with the statements it has prepared: each SQL text is
// prepared on its first use and kept, so later uses only bind and run it. The engine
// prepares a kept statement again by itself when the schema changes. Does not own the
// connection; the kept statements are finalised with it.
class Connection {
 public:
  explicit Connection(sqlite3* db) : db_(db) {}
  Connection(Connection&& other) noexcept : db_(other.db_), kept_(std::exchange(other.kept_, {})) {}
  Connection& operator=(Connection&&) = delete;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  [[nodiscard]] sqlite3* get() const { return db_; }

  // The statement for `sql`, lent until the returned handle goes out of scope. A text
  // whose kept statement is still lent gets a statement of its own. Error: the
  // database's message.
  [[nodiscard]] Result<Statement> statement(std::string_view sql);

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };

  struct Kept {
    sqlite3_stmt* statement;
    bool lent = false;
  };

  sqlite3* db_;
  // Node-based, so a lent statement's mark keeps its address while others are added.
  std::unordered_map<std::string, Kept, TextHash, std::equal_to<>> kept_;
};

// Binds and runs a statement that changes data to its end. Error: the cause.
[[nodiscard]] Status run(Statement& statement, const std::vector<Param>& params);

// Prepares (or reuses), binds and runs a statement that changes data. Error: the cause.
[[nodiscard]] Status execute(Connection& connection, std::string_view sql,
                             const std::vector<Param>& params = {});

// The same for a statement run once, outside any kept set (schema changes while opening).
[[nodiscard]] Status execute(sqlite3* db, std::string_view sql);

// The number that a "SELECT COUNT(*) ..." of fixed SQL text answers; 0 when it fails.
[[nodiscard]] std::uint64_t count_or_zero(Connection& connection, std::string_view sql);

// Runs several statements of fixed SQL text one after the other, each in its own
// automatic transaction; those before a failing one stay done. Error: the cause.
[[nodiscard]] Status execute_batch(sqlite3* db, const char* sql);

// The error of a query whose first step failed: "prepare: " when the SQL text can no
// longer be prepared (a kept statement is prepared again inside its step, e.g. after its
// table was dropped), else "query: ".
[[nodiscard]] std::string first_step_error(const Statement& statement, sqlite3* db,
                                           std::string_view sql, const std::string& cause);

// Runs a query and reads every row with `read` (Statement& -> Result<T>).
// Errors: "prepare: ", "query: " (binding, or the query cannot start: its first step),
// "row: " (a later step, or a column that cannot be read). Never a partial list.
template <class T, class ReadRow>
[[nodiscard]] Result<std::vector<T>> query(Connection& connection, std::string_view sql,
                                           const std::vector<Param>& params, ReadRow&& read) {
  auto statement = connection.statement(sql);
  if (!statement) return fail("prepare: " + statement.error());
  if (auto bound = statement->bind_all(params); !bound) return fail("query: " + bound.error());
  std::vector<T> rows;
  for (bool first = true;; first = false) {
    auto has_row = statement->step();
    if (!has_row && first) {
      return fail(first_step_error(*statement, connection.get(), sql, has_row.error()));
    }
    if (!has_row) return fail("row: " + has_row.error());
    if (!*has_row) return rows;
    Result<T> row = read(*statement);
    if (!row) return fail("row: " + row.error());
    rows.push_back(std::move(*row));
  }
}

}  // namespace sentrel::store::sql
