#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// One prepared statement of fixed SQL text, finalised when it goes out of scope.
// Every error text here is the cause only; callers put their label in front.
class Statement {
 public:
  // Error: the database's message.
  [[nodiscard]] static Result<Statement> prepare(sqlite3* db, std::string_view sql);

  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binds the values to ?1, ?2, ... in order. Error: the value or the database refused.
  [[nodiscard]] Status bind_all(const std::vector<Param>& params);

  // Runs to the next row: true when a row is ready, false when the statement is done.
  // Error: the database's message.
  [[nodiscard]] Result<bool> step();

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
  Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
  [[nodiscard]] std::string column_error(int column, std::string_view expected) const;

  sqlite3* db_;
  sqlite3_stmt* statement_;
};

// Prepares, binds and runs a statement that changes data. Error: the cause.
[[nodiscard]] Status execute(sqlite3* db, std::string_view sql,
                             const std::vector<Param>& params = {});

// The number that a "SELECT COUNT(*) ..." of fixed SQL text answers; 0 when it fails.
[[nodiscard]] std::uint64_t count_or_zero(sqlite3* db, std::string_view sql);

// Runs several statements of fixed SQL text one after the other, each in its own
// automatic transaction; those before a failing one stay done. Error: the cause.
[[nodiscard]] Status execute_batch(sqlite3* db, const char* sql);

// Runs a query and reads every row with `read` (Statement& -> Result<T>).
// Errors: "prepare: ", "query: " (binding, or the query cannot start: its first step),
// "row: " (a later step, or a column that cannot be read). Never a partial list.
template <class T, class ReadRow>
[[nodiscard]] Result<std::vector<T>> query(sqlite3* db, std::string_view sql,
                                           const std::vector<Param>& params, ReadRow&& read) {
  auto statement = Statement::prepare(db, sql);
  if (!statement) return fail("prepare: " + statement.error());
  if (auto bound = statement->bind_all(params); !bound) return fail("query: " + bound.error());
  std::vector<T> rows;
  for (bool first = true;; first = false) {
    auto has_row = statement->step();
    if (!has_row) return fail((first ? "query: " : "row: ") + has_row.error());
    if (!*has_row) return rows;
    Result<T> row = read(*statement);
    if (!row) return fail("row: " + row.error());
    rows.push_back(std::move(*row));
  }
}

}  // namespace sentrel::store::sql
