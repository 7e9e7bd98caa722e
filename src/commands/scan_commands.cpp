#include "commands/scan_commands.h"

#include "cloud/account.h"
#include "cloud/service_requests.h"
#include "commands/handler_support.h"
#include "commands/machine_check.h"
#include "engine/protection_state.h"
#include "monitors/network_scan.h"
#include "monitors/supplychain.h"
#include "store/settings.h"
#include "util/crypto.h"
#include "util/json_writer.h"
#include "util/utf8.h"

namespace sentrel::commands {

namespace {

constexpr const char* kScanner = "quillfen";

// The scanner's standard output, or the failure text of its run.
Result<std::string> run_scanner(platform::AppHandle& app) {
  const auto program = app.side_program(kScanner);
  if (!program) return fail("supply-chain scanner unavailable (quillfen sidecar not bundled)");
  auto output = app.processes().run(*program, {"scan", "--profile", "baseline"});
  if (!output) return fail("quillfen spawn failed: " + output.error());
  if (output->exit_code != 0) {
    return fail("quillfen exited with status " + std::to_string(output->exit_code.value_or(-1)));
  }
  return util::decode_lossy(output->out);
}

}  // namespace

void network_scan(platform::AppHandle& app, platform::Completion<store::NetworkState> done) {
  run_fallible_task(
      app, [&app] { return network::scan(app); }, std::move(done));
}

Result<std::optional<store::SupplyChainResult>> get_supplychain(platform::AppHandle& app) {
  auto store = require_store(app);
  if (!store) return fail(store.error());
  auto findings = (*store)->list_supply_chain_findings();
  if (!findings) return fail(findings.error());
  if (findings->empty() && (*store)->supply_chain_findings_count() == 0) {
    return std::optional<store::SupplyChainResult>();
  }
  const auto grade = supplychain::grade_for(*findings);
  return std::optional<store::SupplyChainResult>(
      store::SupplyChainResult{grade.grade, grade.score, std::move(*findings)});
}

store::Verdict supplychain_alert(const store::SupplyChainFinding& finding, std::uint64_t ts) {
  store::Verdict verdict;
  verdict.id = util::new_uuid_v4();
  verdict.ts = ts;
  verdict.verdict = "danger";
  verdict.confidence = 0.95;
  verdict.category = "supply_chain";
  verdict.summary =
      "Exposed package: " + finding.name + " " + finding.version + " (" + finding.advisory + ")";
  verdict.recommended_action =
      "Remove or upgrade " + finding.name + " " + finding.version + " immediately.";
  verdict.evidence = {finding.source_path, finding.advisory};
  verdict.intervene = false;
  verdict.source = "manual";
  verdict.engine = "local";
  verdict.model = "";
  return verdict;
}

std::string supplychain_payload(const store::SupplyChainResult& result) {
  // A generic object: its keys, the findings' included, come out sorted.
  nlohmann::json findings = nlohmann::json::array();
  for (const auto& finding : result.findings) findings.push_back(store::to_value(finding));
  const nlohmann::json payload = {
      {"findings", std::move(findings)}, {"grade", result.grade}, {"score", result.score}};
  return json::dump_sorted(payload);
}

namespace {

// The waiting part of a supply-chain scan: the scanner's inventory matched against the
// catalog, which the service is asked for with the signed-in account's token.
Result<store::SupplyChainResult> inventory_and_match(platform::AppHandle& app) {
  auto output = run_scanner(app);
  if (!output) return fail(output.error());

  const store::StoredAuth account = auth::load_auth(app.keychain());
  const store::SentrelSettings settings = store::load_settings(app.keychain());
  auto catalog = analyze::fetch_exposure_catalog(settings.proxy_url, account.token);
  if (!catalog) return fail("exposure catalog unavailable: " + catalog.error());

  return supplychain::build_result(*output, *catalog);
}

Result<store::SupplyChainResult> store_and_announce(platform::AppHandle& app,
                                                    store::AppStore& store,
                                                    store::SupplyChainResult result) {
  if (auto stored = store.replace_supply_chain_findings(result.findings, unix_ms(app.clock()));
      !stored) {
    return fail(stored.error());
  }
  for (const auto& finding : result.findings) {
    // An alert that cannot be stored is skipped; the others still go out.
    if (auto alert = store.insert_alert(supplychain_alert(finding, unix_ms(app.clock())), "none")) {
      app.emit("sentrel:alert", store::to_json(*alert));
    }
  }
  app.emit("sentrel:supplychain", supplychain_payload(result));
  const std::string text = "Supply-chain grade " + result.grade + " — " +
                           std::to_string(result.findings.size()) + " exposed component(s).";
  engine::emit_thought(app, result.findings.empty() ? "ok" : "bad", text, false);
  return result;
}

}  // namespace

void supplychain_scan(platform::AppHandle& app,
                      platform::Completion<store::SupplyChainResult> done) {
  engine::emit_thought(app, "spinning", "Inventorying installed packages and extensions…", false);
  auto store = require_store(app);
  if (!store) return done(fail(store.error()));
  run_fallible_task(
      app, [&app] { return inventory_and_match(app); },
      [&app, store = *store, done = std::move(done)](Result<store::SupplyChainResult> result) {
        if (!result) return done(fail(result.error()));
        done(store_and_announce(app, *store, std::move(*result)));
      });
}

}  // namespace sentrel::commands
