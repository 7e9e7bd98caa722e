// The alert chain: each stored alert carries the hash of the alert that was latest when
// it was stored and its own hash over that prefix and its verdict's compact JSON.
#include <sqlite3.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "store/app_store.h"
#include "store/sqlite_statement.h"
#include "util/crypto.h"

namespace sentrel::store {

namespace {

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

constexpr std::string_view kInsertAlert =
    "INSERT OR REPLACE INTO alerts (id, ts, verdict, confidence, category, summary, "
    "recommended_action, evidence, intervene, source, engine, model, acted, hash_prev, "
    "hash_this, thumb) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16)";

}  // namespace

Result<AlertRecord> AppStore::insert_alert(const Verdict& verdict, std::string_view acted) {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  sql::Connection& db = (*guard)->connection;
  ChainTip& tip = (*guard)->tip;

  auto insert = tip.insert_statement(db, kInsertAlert);
  if (!insert) return fail("insert alert: " + insert.error());
  AlertRecord alert;
  alert.verdict = verdict;
  alert.acted = std::string(acted);
  alert.hash_prev = tip.latest_hash(db);
  alert.hash_this = util::sha256_hex(to_json_after(alert.hash_prev, verdict));
  const std::string evidence = to_json(verdict.evidence);

  tip.before_insert(db.get());
  auto inserted =
      sql::run(*insert, {verdict.id, verdict.ts, verdict.verdict, verdict.confidence,
                         verdict.category, verdict.summary, verdict.recommended_action, evidence,
                         std::int64_t{verdict.intervene ? 1 : 0}, verdict.source, verdict.engine,
                         verdict.model, alert.acted, alert.hash_prev, alert.hash_this, nullptr});
  // Only a time that could be bound was stored, so it fits a signed 64-bit integer.
  tip.after_insert(db.get(), inserted.has_value(), verdict.id,
                   static_cast<std::int64_t>(verdict.ts), alert.hash_this);
  if (!inserted) return fail("insert alert: " + inserted.error());
  return alert;
}

Result<std::vector<AlertRecord>> AppStore::recent_alerts(std::uint32_t limit) {
  auto guard = state_.lock();
  if (!guard) return fail("lock: " + guard.error());
  return sql::query<AlertRecord>(
      (*guard)->connection, std::string(kAlertColumns) + " ORDER BY ts DESC, rowid DESC LIMIT ?1",
      {std::int64_t{limit}}, read_alert);
}

Result<std::vector<AlertRecord>> AppStore::filter_alerts(const std::optional<std::string>& verdict,
                                                         const std::optional<std::string>& category,
                                                         std::optional<std::int64_t> since,
                                                         std::uint32_t limit) {
  auto guard = state_.lock();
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
  return sql::query<AlertRecord>((*guard)->connection, sql, params, read_alert);
}

std::uint64_t AppStore::count() {
  auto guard = state_.lock();
  return guard ? sql::count_or_zero((*guard)->connection, "SELECT COUNT(*) FROM alerts") : 0;
}

}  // namespace sentrel::store
