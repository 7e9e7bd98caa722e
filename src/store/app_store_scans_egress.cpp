// Known network devices, the latest supply-chain findings and the egress log.
#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "store/app_store.h"
#include "store/sqlite_statement.h"
#include "util/crypto.h"

namespace sentrel::store {

namespace {

Result<Device> read_device(sql::Statement& row) {
  Device d;
  if (auto read = row.read_columns(d.mac, d.ip, d.vendor, d.known, d.first_seen); !read) {
    return fail(read.error());
  }
  return d;
}

Result<SupplyChainFinding> read_finding(sql::Statement& row) {
  SupplyChainFinding f;
  if (auto read =
          row.read_columns(f.ecosystem, f.name, f.version, f.source_path, f.severity, f.advisory);
      !read) {
    return fail(read.error());
  }
  return f;
}

Result<EgressRow> read_egress(sql::Statement& row) {
  EgressRow e;
  if (auto read = row.read_columns(e.ts, e.endpoint, e.bytes, e.model, e.suppressed, e.reason);
      !read) {
    return fail(read.error());
  }
  return e;
}

// Inside the transaction of a replacement: the deletion and every insert.
Status replace_findings_in_transaction(sql::Connection& db,
                                       const std::vector<SupplyChainFinding>& findings,
                                       std::uint64_t ts) {
  if (auto cleared = sql::execute(db, "DELETE FROM supply_chain_findings"); !cleared) {
    return fail("clear findings: " + cleared.error());
  }
  for (const auto& f : findings) {
    const std::string id = util::new_uuid_v4();
    if (auto inserted = sql::execute(
            db,
            "INSERT INTO supply_chain_findings (id, ecosystem, name, version, source_path, "
            "severity, advisory, ts) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)",
            {id, f.ecosystem, f.name, f.version, f.source_path, f.severity, f.advisory, ts});
        !inserted) {
      return fail("insert finding: " + inserted.error());
    }
  }
  if (auto committed = sql::execute(db, "COMMIT"); !committed) {
    return fail("commit: " + committed.error());
  }
  return ok();
}

}  // namespace

Result<std::vector<Device>> AppStore::list_devices() {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  return sql::query<Device>(
      (*guard)->connection,
      "SELECT mac, ip, vendor, known, first_seen FROM known_devices ORDER BY first_seen DESC", {},
      read_device);
}

Result<DeviceUpsert> AppStore::upsert_device(std::string_view mac, std::string_view ip,
                                             std::string_view vendor, std::uint64_t now,
                                             std::uint64_t /*realert_window_ms*/) {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  sql::Connection& db = (*guard)->connection;

  // Only whether a row comes back matters; a failed lookup counts as no row.
  const auto found =
      sql::query<bool>(db, "SELECT known, last_alerted FROM known_devices WHERE mac = ?1", {mac},
                       [](sql::Statement& row) -> Result<bool> {
                         if (auto known = row.integer(0); !known) return fail(known.error());
                         if (auto alerted = row.integer(1); !alerted) return fail(alerted.error());
                         return true;
                       });
  if (found && !found->empty()) {
    if (auto updated =
            sql::execute(db, "UPDATE known_devices SET ip=?2, vendor=?3, last_seen=?4 WHERE mac=?1",
                         {mac, ip, vendor, now});
        !updated) {
      return fail("device update: " + updated.error());
    }
    return DeviceUpsert{false, false};
  }
  if (auto inserted =
          sql::execute(db,
                       "INSERT INTO known_devices (mac, ip, vendor, known, first_seen, last_seen, "
                       "last_alerted) VALUES (?1,?2,?3,0,?4,?4,?4)",
                       {mac, ip, vendor, now});
      !inserted) {
    return fail("device insert: " + inserted.error());
  }
  return DeviceUpsert{true, true};
}

Result<std::vector<SupplyChainFinding>> AppStore::list_supply_chain_findings() {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  return sql::query<SupplyChainFinding>(
      (*guard)->connection,
      "SELECT ecosystem, name, version, source_path, severity, advisory "
      "FROM supply_chain_findings ORDER BY severity DESC, name",
      {}, read_finding);
}

std::uint64_t AppStore::supply_chain_findings_count() {
  auto guard = state_.lock();
  return guard ? sql::count_or_zero((*guard)->connection,
                                    "SELECT COUNT(*) FROM supply_chain_findings")
               : 0;
}

Status AppStore::replace_supply_chain_findings(const std::vector<SupplyChainFinding>& findings,
                                               std::uint64_t ts) {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  sql::Connection& db = (*guard)->connection;
  if (auto began = sql::execute(db, "BEGIN DEFERRED"); !began) {
    return fail("tx: " + began.error());
  }
  auto replaced = replace_findings_in_transaction(db, findings, ts);
  // A failed COMMIT can leave the transaction open too; either way the table must go
  // back to the findings it held before the call.
  if (!replaced && sqlite3_get_autocommit(db.get()) == 0) (void)sql::execute(db, "ROLLBACK");
  return replaced;
}

Status AppStore::log_egress(const EgressRow& row) {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  if (auto inserted =
          sql::execute((*guard)->connection,
                       "INSERT INTO egress_log (ts, endpoint, bytes, model, suppressed, reason) "
                       "VALUES (?1,?2,?3,?4,?5,?6)",
                       {row.ts, row.endpoint, row.bytes, row.model,
                        std::int64_t{row.suppressed ? 1 : 0}, row.reason});
      !inserted) {
    return fail("egress insert: " + inserted.error());
  }
  return ok();
}

Result<std::vector<EgressRow>> AppStore::recent_egress(std::uint32_t limit) {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  const std::uint32_t effective = limit == 0 ? 200 : std::min<std::uint32_t>(limit, 1000);
  return sql::query<EgressRow>(
      (*guard)->connection,
      "SELECT ts, endpoint, bytes, model, suppressed, reason FROM egress_log "
      "ORDER BY ts DESC, rowid_pk DESC LIMIT ?1",
      {std::int64_t{effective}}, read_egress);
}

}  // namespace sentrel::store
