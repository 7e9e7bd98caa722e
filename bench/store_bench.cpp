// Cost of the store's hot paths, each beside a reference measured in the same run:
// - the alert hash input (a verdict's compact JSON, its SHA-256 with the previous hash,
//   the evidence JSON) beside the same bytes from a minimal bulk-copying writer and a
//   digest fetched once;
// - appending one alert (`insert_alert`) beside a raw prepared INSERT of the same row on
//   a connection with the same settings (default journal and synchronous modes);
// - the chain tip lookup that a store without a kept tip runs per insert;
// - the list queries (`recent_alerts`, `chat_sessions`) at 1k/10k/100k rows, which the
//   schema (no indexes) keeps linear in the table size.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "scratch_home.h"
#include "store/app_store.h"
#include "store/records.h"
#include "util/crypto.h"
#include "util/json_writer.h"

namespace {

using sentrel::store::AppStore;
using sentrel::store::Verdict;

Verdict typical_verdict() {
  Verdict v;
  v.id = "3f2a9c1e-8b4d-4e6f-a1b2-c3d4e5f60718";
  v.ts = 1'700'000'123'456;
  v.verdict = "danger";
  v.confidence = 0.93;
  v.category = "phishing";
  v.summary =
      "This page imitates your bank's login and asks for a one-time code \xe2\x80\x94 "
      "do not enter it.";
  v.recommended_action = "Close the tab and open your bank's site from a bookmark.";
  v.evidence = {"Address bar shows paypa1-secure.com, not the bank's domain",
                "Form asks for the SMS code \"to verify your identity\"",
                "Countdown timer pressures the user"};
  v.intervene = true;
  v.source = "auto";
  v.engine = "cloud";
  v.model = "qwen/qwen3-vl-8b-instruct";
  return v;
}

const std::string kPrevHash = "9b74c9897bac770ffc029102a200c5de1f2a9c1e8b4d4e6fa1b2c3d4e5f60718";

using sentrel::bench::ScratchHome;

// A second connection to the store's file, opened the way the store opens its own.
class RawConnection {
 public:
  explicit RawConnection(const std::filesystem::path& database) {
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(database.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      throw std::runtime_error("open failed");
    }
    sqlite3_busy_timeout(db_, 5000);
  }
  ~RawConnection() {
    for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  [[nodiscard]] sqlite3* get() const { return db_; }
  [[nodiscard]] bool exec(const std::string& sql) const {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // A statement kept until the connection closes.
  [[nodiscard]] sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    statements_.push_back(statement);
    return statement;
  }

 private:
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
};

// `rows` alerts in one transaction, with increasing times below the benchmark's own.
bool prefill_alerts(const RawConnection& db, std::int64_t rows) {
  return rows == 0 ||
         db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(rows) +
                 ") INSERT INTO alerts SELECT 'old-' || i, i, 'danger', 0.9, 'phishing', "
                 "'summary', 'action', '[\"e\"]', 1, 'auto', 'cloud', 'm', 'none', "
                 "printf('%064d', i - 1), printf('%064d', i), NULL FROM n");
}

// Creates the store's schema in `home` and writes `rows` alerts through a second
// connection. False, with the benchmark skipped, when that fails.
bool store_with_alerts(benchmark::State& state, const ScratchHome& home, std::int64_t rows) {
  if (auto created = AppStore::open(); !created) {
    state.SkipWithError(created.error().c_str());
    return false;
  }
  if (!prefill_alerts(RawConnection(home.database()), rows)) {
    state.SkipWithError("prefill failed");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- alert hash input

void BM_VerdictCompactJson(benchmark::State& state) {
  const Verdict v = typical_verdict();
  for (auto _ : state) {
    std::string text = sentrel::store::to_json(v);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_VerdictCompactJson);

// What insert_alert computes before its INSERT: the verdict's compact JSON, the chain
// hash over the previous hash and that text, and the evidence column.
void BM_AlertHashInput(benchmark::State& state) {
  const Verdict v = typical_verdict();
  for (auto _ : state) {
    std::string hash = sentrel::util::sha256_hex(sentrel::store::to_json_after(kPrevHash, v));
    std::string evidence = sentrel::store::to_json(v.evidence);
    benchmark::DoNotOptimize(hash);
    benchmark::DoNotOptimize(evidence);
  }
}
BENCHMARK(BM_AlertHashInput);

// The reference's own escaping: runs that need no escape are copied in one append.
void reference_string(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, run, i - run);
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
    run = i + 1;
  }
  out.append(text, run);
  out.push_back('"');
}

void reference_evidence(std::string& out, const std::vector<std::string>& evidence) {
  out.push_back('[');
  for (std::size_t i = 0; i < evidence.size(); ++i) {
    if (i > 0) out.push_back(',');
    reference_string(out, evidence[i]);
  }
  out.push_back(']');
}

// The same bytes as hash_prev + to_json(verdict), written by the reference.
void reference_hash_input(std::string& out, const Verdict& v) {
  const auto field = [&](std::string_view key, std::string_view text) {
    out.append(key);
    reference_string(out, text);
  };
  std::array<char, 24> digits{};
  out += kPrevHash;
  field("{\"id\":", v.id);
  out += ",\"ts\":";
  out.append(digits.data(), std::to_chars(digits.begin(), digits.end(), v.ts).ptr);
  field(",\"verdict\":", v.verdict);
  out += ",\"confidence\":";
  out += sentrel::json::format_double(v.confidence);
  field(",\"category\":", v.category);
  field(",\"summary\":", v.summary);
  field(",\"recommended_action\":", v.recommended_action);
  out += ",\"evidence\":";
  reference_evidence(out, v.evidence);
  out += v.intervene ? ",\"intervene\":true" : ",\"intervene\":false";
  field(",\"source\":", v.source);
  field(",\"engine\":", v.engine);
  field(",\"model\":", v.model);
  out.push_back('}');
}

// Reference: the same three results from the minimal writer above and a SHA-256 fetched
// once (no implicit fetch per call).
void BM_AlertHashInputReference(benchmark::State& state) {
  const Verdict v = typical_verdict();
  EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  const auto digest_hex = [&](const std::string& bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, sha256, nullptr);
    std::string hex(2 * length, '0');
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < length; ++i) {
      hex[2 * i] = kHex[digest[i] >> 4];
      hex[2 * i + 1] = kHex[digest[i] & 15];
    }
    return hex;
  };
  {
    std::string input;
    reference_hash_input(input, v);
    if (input != kPrevHash + sentrel::store::to_json(v) ||
        digest_hex(input) != sentrel::util::sha256_hex(input)) {
      state.SkipWithError("the reference writes other bytes");
    }
  }
  for (auto _ : state) {
    std::string input;
    input.reserve(512);
    reference_hash_input(input, v);
    std::string hash = digest_hex(input);
    std::string evidence;
    evidence.reserve(256);
    reference_evidence(evidence, v.evidence);
    benchmark::DoNotOptimize(hash);
    benchmark::DoNotOptimize(evidence);
  }
  EVP_MD_free(sha256);
}
BENCHMARK(BM_AlertHashInputReference);

// ---------------------------------------------------------------- appending an alert

// Argument: alerts already stored. The store is opened after they are written, as at a
// start of the application with that history.
void BM_InsertAlert(benchmark::State& state) {
  ScratchHome home;
  if (!store_with_alerts(state, home, state.range(0))) return;
  auto opened = AppStore::open();
  if (!opened) {
    state.SkipWithError(opened.error().c_str());
    return;
  }
  Verdict v = typical_verdict();
  std::uint64_t n = 0;
  for (auto _ : state) {
    v.id = "alert-" + std::to_string(n);
    v.ts = 1'700'000'000'000 + n++;
    auto stored = (*opened)->insert_alert(v, "none");
    if (!stored) {
      state.SkipWithError(stored.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(stored);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertAlert)->Arg(0)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// Reference: the same row through one statement prepared once, bound and reset per row,
// on a connection with the store's settings. No hashing, no chain tip.
void BM_RawPreparedInsert(benchmark::State& state) {
  ScratchHome home;
  if (!store_with_alerts(state, home, state.range(0))) return;
  RawConnection db(home.database());
  sqlite3_stmt* const insert = db.prepare(
      "INSERT OR REPLACE INTO alerts (id, ts, verdict, confidence, category, summary, "
      "recommended_action, evidence, intervene, source, engine, model, acted, hash_prev, "
      "hash_this, thumb) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16)");
  const Verdict v = typical_verdict();
  const std::string evidence = [&] {
    sentrel::json::Writer writer;
    writer.value(v.evidence);
    return writer.take();
  }();
  const std::string acted = "none";
  const auto text = [&](int index, const std::string& value) {
    sqlite3_bind_text64(insert, index, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
  };
  std::uint64_t n = 0;
  for (auto _ : state) {
    const std::string id = "alert-" + std::to_string(n);
    text(1, id);
    sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(1'700'000'000'000 + n++));
    text(3, v.verdict);
    sqlite3_bind_double(insert, 4, v.confidence);
    text(5, v.category);
    text(6, v.summary);
    text(7, v.recommended_action);
    text(8, evidence);
    sqlite3_bind_int64(insert, 9, v.intervene ? 1 : 0);
    text(10, v.source);
    text(11, v.engine);
    text(12, v.model);
    text(13, acted);
    text(14, kPrevHash);
    text(15, kPrevHash);
    sqlite3_bind_null(insert, 16);
    if (sqlite3_step(insert) != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errmsg(db.get()));
      break;
    }
    sqlite3_reset(insert);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawPreparedInsert)->Arg(0)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// What finding the chain tip costs when it is looked up in the table: the schema has no
// index, so the lookup reads every row.
void BM_ChainTipLookup(benchmark::State& state) {
  ScratchHome home;
  if (!store_with_alerts(state, home, state.range(0))) return;
  RawConnection db(home.database());
  sqlite3_stmt* const lookup =
      db.prepare("SELECT hash_this FROM alerts ORDER BY ts DESC, rowid DESC LIMIT 1");
  for (auto _ : state) {
    if (sqlite3_step(lookup) != SQLITE_ROW) {
      state.SkipWithError("no tip");
      break;
    }
    benchmark::DoNotOptimize(sqlite3_column_text(lookup, 0));
    sqlite3_reset(lookup);
  }
}
BENCHMARK(BM_ChainTipLookup)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- list queries

// The 50 newest of `range(0)` stored alerts (the Threats page's default list).
void BM_RecentAlerts(benchmark::State& state) {
  ScratchHome home;
  if (!store_with_alerts(state, home, state.range(0))) return;
  auto opened = AppStore::open();
  if (!opened) {
    state.SkipWithError(opened.error().c_str());
    return;
  }
  for (auto _ : state) {
    auto listed = (*opened)->recent_alerts(50);
    if (!listed || listed->size() != 50) {
      state.SkipWithError("list failed");
      break;
    }
    benchmark::DoNotOptimize(listed);
  }
}
BENCHMARK(BM_RecentAlerts)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The session list with `range(0)` messages spread over 20 sessions.
void BM_ChatSessions(benchmark::State& state) {
  ScratchHome home;
  auto opened = AppStore::open();
  const RawConnection db(home.database());
  const bool filled =
      opened &&
      db.exec(
          "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 20) "
          "INSERT INTO chat_sessions SELECT 'session-' || i, 'title ' || i, i, i FROM s") &&
      db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              std::to_string(state.range(0)) +
              ") INSERT INTO chat_messages (id, role, content, ts, session_id) SELECT "
              "'message-' || i, 'user', 'How do I know whether this e-mail is real?', i, "
              "'session-' || (i % 20 + 1) FROM n");
  if (!filled) {
    state.SkipWithError("set-up failed");
    return;
  }
  for (auto _ : state) {
    auto listed = (*opened)->chat_sessions();
    if (!listed || listed->size() != 20) {
      state.SkipWithError("list failed");
      break;
    }
    benchmark::DoNotOptimize(listed);
  }
}
BENCHMARK(BM_ChatSessions)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
