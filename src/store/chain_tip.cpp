#include "store/chain_tip.h"

#include <sqlite3.h>

#include <utility>

namespace sentrel::store {

namespace {

const std::string kChainStart(64, '0');

// The order that defines the latest alert; the hash first, so that a row whose other
// columns cannot be tracked still gives its hash.
constexpr std::string_view kLatestAlert =
    "SELECT hash_this, ts, rowid, id FROM alerts ORDER BY ts DESC, rowid DESC LIMIT 1";

// Changes with every commit of another connection to the file; none when it cannot be read.
std::optional<std::int64_t> data_version(sql::Connection& connection) {
  const auto version = sql::query<std::int64_t>(connection, "PRAGMA data_version", {},
                                                [](sql::Statement& row) { return row.integer(0); });
  if (!version || version->empty()) return std::nullopt;
  return version->front();
}

bool names_alerts(const char* name) {
  return name != nullptr && sqlite3_stricmp(name, "alerts") == 0;
}

}  // namespace

void ChainTip::watch(sqlite3* db) {
  sqlite3_set_authorizer(db, &ChainTip::on_authorize, this);
}

// Called by the engine while it prepares a statement, once per action of the statement.
// Anything that may add, change or remove alert rows, or replace the table, is counted;
// nothing is refused.
int ChainTip::on_authorize(void* tip, int action, const char* first, const char* second,
                           const char* /*database*/, const char* /*trigger*/) {
  switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
      if (names_alerts(first) || names_alerts(second)) ++static_cast<ChainTip*>(tip)->writes_;
      break;
    default:
      break;
  }
  return SQLITE_OK;
}

const std::string& ChainTip::latest_hash(sql::Connection& connection) {
  const std::optional<std::int64_t> version = data_version(connection);
  if (!known_ || writes_ != writes_seen_ || !version || *version != data_version_) {
    read(connection, version);
  }
  return hash_;
}

void ChainTip::read(sql::Connection& connection, std::optional<std::int64_t> version) {
  struct Latest {
    std::string hash;
    std::optional<Row> row;  // none: the row's place in the order cannot be kept
  };
  const auto latest =
      sql::query<Latest>(connection, kLatestAlert, {}, [](sql::Statement& row) -> Result<Latest> {
        auto hash = row.text(0);
        if (!hash) return fail(hash.error());
        Latest out{std::move(*hash), std::nullopt};
        auto ts = row.integer(1);
        auto rowid = row.integer(2);
        auto id = row.text(3);
        if (ts && rowid && id) out.row = Row{*ts, *rowid, std::move(*id)};
        return out;
      });
  writes_seen_ = writes_;
  data_version_ = version.value_or(0);
  if (!latest || latest->empty()) {
    hash_ = kChainStart;
    row_.reset();
    // An empty table is a tip like any other; a failed lookup is tried again next time.
    known_ = latest.has_value() && version.has_value();
    return;
  }
  hash_ = std::move(latest->front().hash);
  row_ = std::move(latest->front().row);
  known_ = row_.has_value() && version.has_value();
}

Result<sql::Statement> ChainTip::insert_statement(sql::Connection& connection,
                                                  std::string_view sql) {
  const std::uint64_t writes_before = writes_;
  auto statement = connection.statement(sql);
  if (writes_seen_ == writes_before) writes_seen_ = writes_;
  return statement;
}

void ChainTip::before_insert(sqlite3* db) {
  changes_before_ = sqlite3_total_changes64(db);
}

void ChainTip::after_insert(sqlite3* db, bool succeeded, std::string_view id, std::int64_t ts,
                            const std::string& hash) {
  // A failed statement is rolled back whole: the tip stands, unless the statement was
  // prepared again on the way (the schema changed) and may have run other writes.
  if (!succeeded) {
    if (writes_ != writes_seen_) known_ = false;
    return;
  }
  // Rows changed besides this one (by a trigger), an insert that a transaction still open
  // may roll back, or other writes prepared meanwhile: read the tip from the table.
  const bool only_this_row = sqlite3_total_changes64(db) - changes_before_ == 1;
  if (!known_ || writes_ != writes_seen_ || !only_this_row || sqlite3_get_autocommit(db) == 0) {
    known_ = false;
    return;
  }
  const std::int64_t rowid = sqlite3_last_insert_rowid(db);
  if (!row_ || ts > row_->ts || (ts == row_->ts && rowid > row_->rowid)) {
    row_ = Row{ts, rowid, std::string(id)};
    hash_ = hash;
  } else if (id == row_->id) {
    // The tip was replaced by an alert of the same id that sorts earlier: some other row
    // is the latest now.
    known_ = false;
  }
}

}  // namespace sentrel::store
