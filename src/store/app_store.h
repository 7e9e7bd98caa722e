#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/chain_tip.h"
#include "store/records.h"
#include "store/sqlite_statement.h"
#include "util/poisonable.h"
#include "util/result.h"

struct sqlite3;

namespace sentrel::store {

// What upsert_device learned about a device.
struct DeviceUpsert {
  bool is_new = false;
  bool alert_due = false;
};

// What the store's lock guards: the connection with the statements it keeps prepared, and
// the chain tip.
struct StoreState {
  explicit StoreState(sqlite3* db) : connection(db) {}
  sql::Connection connection;
  ChainTip tip;
};

// The one connection to "sentrel.sqlite3", behind one poisonable mutex held for the
// whole of every operation. Errors follow "<label>: <cause>"; a poisoned lock fails
// with "lock: " + the lock's text (the two counts answer 0 instead).
class AppStore {
 public:
  // Opens or creates the database in the data directory and brings the schema up to
  // date. Errors: the config_dir texts, "open db: ", "lock: ", "create alerts: ",
  // "create v2 tables: ", "create chat_sessions: ", "legacy session: ",
  // "adopt legacy chat rows: ", "pragma: ", "pragma query: ", "alter add: ".
  [[nodiscard]] static Result<std::shared_ptr<AppStore>> open();

  ~AppStore();
  AppStore(const AppStore&) = delete;
  AppStore& operator=(const AppStore&) = delete;

  // --- alert chain
  [[nodiscard]] Result<AlertRecord> insert_alert(const Verdict& verdict, std::string_view acted);
  [[nodiscard]] Result<std::vector<AlertRecord>> recent_alerts(std::uint32_t limit);
  [[nodiscard]] Result<std::vector<AlertRecord>> filter_alerts(
      const std::optional<std::string>& verdict, const std::optional<std::string>& category,
      std::optional<std::int64_t> since, std::uint32_t limit);
  [[nodiscard]] std::uint64_t count();

  // --- chat
  [[nodiscard]] Result<std::string> chat_default_session();
  [[nodiscard]] Result<std::string> chat_new_session();
  [[nodiscard]] Result<std::vector<ChatSession>> chat_sessions();
  [[nodiscard]] Status chat_append(std::string_view session_id, std::string_view role,
                                   std::string_view content, std::uint64_t ts);
  [[nodiscard]] Result<std::vector<ChatMessage>> chat_recent(std::string_view session_id,
                                                             std::uint32_t limit);
  [[nodiscard]] Status chat_clear(std::string_view session_id);
  [[nodiscard]] Status chat_clear_all();
  [[nodiscard]] Status chat_delete_session(std::string_view session_id);

  // --- devices, supply-chain findings, egress log
  [[nodiscard]] Result<std::vector<Device>> list_devices();
  [[nodiscard]] Result<DeviceUpsert> upsert_device(std::string_view mac, std::string_view ip,
                                                   std::string_view vendor, std::uint64_t now,
                                                   std::uint64_t realert_window_ms);
  [[nodiscard]] Result<std::vector<SupplyChainFinding>> list_supply_chain_findings();
  [[nodiscard]] std::uint64_t supply_chain_findings_count();
  [[nodiscard]] Status replace_supply_chain_findings(
      const std::vector<SupplyChainFinding>& findings, std::uint64_t ts);
  [[nodiscard]] Status log_egress(const EgressRow& row);
  [[nodiscard]] Result<std::vector<EgressRow>> recent_egress(std::uint32_t limit);

 private:
  // Tests poison the lock and reach the raw connection through this (tests/fakes).
  friend struct AppStoreTestAccess;

  explicit AppStore(sqlite3* connection);
  Poisonable<StoreState> state_;
  // The same connection, kept outside the lock so that it is closed even when the lock
  // was poisoned.
  sqlite3* const handle_;
};

// Adds `column` with `declaration` to `table` when missing. Only called with the
// program's own fixed names. Errors: "pragma: ", "pragma query: ", "alter add: ".
[[nodiscard]] Status ensure_column(sqlite3* connection, std::string_view table,
                                   std::string_view column, std::string_view declaration);

}  // namespace sentrel::store
