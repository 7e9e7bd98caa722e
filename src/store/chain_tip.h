#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/sqlite_statement.h"

struct sqlite3;

namespace sentrel::store {

// The latest alert of the chain (greatest ts, then last inserted), kept so that an insert
// does not read the whole alerts table (it has no index) to find the hash it links to.
// The kept tip is trusted only while nothing but the store's own inserts has changed the
// table: statements of this connection that write the table are noticed when they are
// prepared, and other connections' commits by the database's data version. Otherwise,
// and while the tip is not known, it is read from the table again. Used only under the
// store's lock.
class ChainTip {
 public:
  ChainTip() = default;
  ChainTip(ChainTip&&) = default;
  ChainTip& operator=(ChainTip&&) = delete;
  ChainTip(const ChainTip&) = delete;
  ChainTip& operator=(const ChainTip&) = delete;
  ~ChainTip() = default;

  // Starts noticing this connection's statements that write the alerts table. The tip
  // must not move from then on, for as long as the connection is open.
  void watch(sqlite3* db);

  // The hash_this of the latest alert; 64 "0" characters when there is none or when it
  // cannot be read (either way not reported).
  [[nodiscard]] const std::string& latest_hash(sql::Connection& connection);

  // The store's own insert statement for `sql`: preparing it is not a change of the table.
  // Call before latest_hash, so that the hash answered is the one the insert links to.
  [[nodiscard]] Result<sql::Statement> insert_statement(sql::Connection& connection,
                                                        std::string_view sql);
  // Counts what the insert changes: call right before running it.
  void before_insert(sqlite3* db);
  // After the insert of alert `id` with time `ts` and hash `hash`, succeeded or not.
  void after_insert(sqlite3* db, bool succeeded, std::string_view id, std::int64_t ts,
                    const std::string& hash);

 private:
  struct Row {
    std::int64_t ts = 0;
    std::int64_t rowid = 0;
    std::string id;
  };

  static int on_authorize(void* tip, int action, const char* first, const char* second,
                          const char* database, const char* trigger);
  void read(sql::Connection& connection, std::optional<std::int64_t> data_version);

  std::string hash_;  // what latest_hash answers while the tip is trusted
  bool known_ = false;
  std::optional<Row> row_;  // none (when known): the table is empty
  // Statements writing the table that this connection has prepared, in all and as of the
  // moment the tip was last read or moved.
  std::uint64_t writes_ = 0;
  std::uint64_t writes_seen_ = 0;
  std::int64_t data_version_ = 0;
  std::int64_t changes_before_ = 0;
};

}  // namespace sentrel::store
