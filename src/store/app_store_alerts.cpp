// The alert chain: each stored alert carries the hash of the alert that was latest when
// it was stored and its own hash over that prefix and its verdict's compact JSON.
#include <sqlite3.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "store/app_store.h"
#include "store/sqlite_statement.h"
#include "util/crypto.h"
#include "util/json_writer.h"

namespace sentrel::store {

namespace {

const std::string kChainStart(64, '0');

constexpr const char* kAlertColumns =
    "SELECT id, ts, verdict, confidence, category, summary, recommended_action, evidence, "
    "intervene, source, engine, model, acted, hash_prev, hash_this, thumb FROM alerts";

// A stored evidence text that is not an array of strings reads as no evidence rather
// than failing the whole list.
std::vector<std::string> parse_evidence(const std::string& text) {
  const auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_array()) return {};
  std::vector<std::string> items;
  items.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_string()) return {};
    items.push_back(item.get<std::string>());
  }
  return items;
}

Result<AlertRecord> read_alert(sql::Statement& row) {
  AlertRecord alert;
  Verdict& v = alert.verdict;
  std::string evidence;
  // Each column in table order; the first one that cannot be read fails the row.
  if (auto read =
          row.read_columns(v.id, v.ts, v.verdict, v.confidence, v.category, v.summary,
                           v.recommended_action, evidence, v.intervene, v.source, v.engine, v.model,
                           alert.acted, alert.hash_prev, alert.hash_this, alert.thumb);
      !read) {
    return fail(read.error());
  }
  v.evidence = parse_evidence(evidence);
  return alert;
}

// The hash_this of the latest alert; the chain start when there is none or it cannot
// be read.
std::string latest_hash(sqlite3* db) {
  const auto latest = sql::query<std::string>(
      db, "SELECT hash_this FROM alerts ORDER BY ts DESC, rowid DESC LIMIT 1", {},
      [](sql::Statement& row) { return row.text(0); });
  if (!latest || latest->empty()) return kChainStart;
  return latest->front();
}

}  // namespace

Result<AlertRecord> AppStore::insert_alert(const Verdict& verdict, std::string_view acted) {
  auto guard = connection_.lock();
  if (!guard) return fail("lock: " + guard.error());
  sqlite3* db = **guard;

  AlertRecord alert;
  alert.verdict = verdict;
  alert.acted = std::string(acted);
  alert.hash_prev = latest_hash(db);
  alert.hash_this = util::sha256_hex(alert.hash_prev + to_json(verdict));
  json::Writer evidence;
  evidence.value(verdict.evidence);

  auto inserted = sql::execute(
      db,
      "INSERT OR REPLACE INTO alerts (id, ts, verdict, confidence, category, summary, "
      "recommended_action, evidence, intervene, source, engine, model, acted, hash_prev, "
      "hash_this, thumb) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16)",
      {verdict.id, verdict.ts, verdict.verdict, verdict.confidence, verdict.category,
       verdict.summary, verdict.recommended_action, evidence.str(),
       std::int64_t{verdict.intervene ? 1 : 0}, verdict.source, verdict.engine, verdict.model,
       alert.acted, alert.hash_prev, alert.hash_this, nullptr});
  if (!inserted) return fail("insert alert: " + inserted.error());
  return alert;
}

Result<std::vector<AlertRecord>> AppStore::recent_alerts(std::uint32_t limit) {
  auto guard = connection_.lock();
  if (!guard) return fail("lock: " + guard.error());
  return sql::query<AlertRecord>(
      **guard, std::string(kAlertColumns) + " ORDER BY ts DESC, rowid DESC LIMIT ?1",
      {std::int64_t{limit}}, read_alert);
}

Result<std::vector<AlertRecord>> AppStore::filter_alerts(const std::optional<std::string>& verdict,
                                                         const std::optional<std::string>& category,
                                                         std::optional<std::int64_t> since,
                                                         std::uint32_t limit) {
  auto guard = connection_.lock();
  if (!guard) return fail("lock: " + guard.error());

  // Only fixed fragments join the SQL; every filter value is a bound parameter.
  std::string sql = std::string(kAlertColumns) + " WHERE 1=1";
  std::vector<sql::Param> params;
  const auto is_filter = [](const std::optional<std::string>& text) {
    return text && !text->empty() && *text != "all";
  };
  if (is_filter(verdict)) {
    sql += " AND verdict = ?";
    params.emplace_back(std::string_view(*verdict));
  }
  if (is_filter(category)) {
    sql += " AND category = ?";
    params.emplace_back(std::string_view(*category));
  }
  if (since) {
    sql += " AND ts >= ?";
    params.emplace_back(*since);
  }
  sql += " ORDER BY ts DESC, rowid DESC LIMIT ?";
  const std::uint32_t effective = limit == 0 ? 100 : std::min<std::uint32_t>(limit, 1000);
  params.emplace_back(std::int64_t{effective});
  return sql::query<AlertRecord>(**guard, sql, params, read_alert);
}

std::uint64_t AppStore::count() {
  auto guard = connection_.lock();
  return guard ? sql::count_or_zero(**guard, "SELECT COUNT(*) FROM alerts") : 0;
}

}  // namespace sentrel::store
