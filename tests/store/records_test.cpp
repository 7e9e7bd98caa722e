#include "store/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "util/json_writer.h"

namespace sentrel::store {
namespace {

constexpr const char* kId = "3f2a9c1e-8b4d-4e6f-a1b2-c3d4e5f60718";

Verdict sample_verdict() {
  Verdict v;
  v.id = kId;
  v.ts = 1'700'000'123'456;
  v.verdict = "danger";
  v.confidence = 0.85;
  v.category = "phishing";
  v.summary = "Fake \"bank\" login\nasks for a code \xe2\x80\x94 stop";
  v.recommended_action = "Close the tab\\window.";
  v.evidence = {"url: paypa1.com", "tab\there", "esc\x1b"};
  v.intervene = true;
  v.source = "manual";
  v.engine = "cloud";
  v.model = "qwen/qwen3-vl-8b-instruct";
  return v;
}

TEST(VerdictJson, CannedLocalVerdictIsByteExact) {
  const Verdict v = Verdict::safe_local(kId, 1'700'000'000'000);
  EXPECT_EQ(to_json(v),
            "{\"id\":\"3f2a9c1e-8b4d-4e6f-a1b2-c3d4e5f60718\",\"ts\":1700000000000,"
            "\"verdict\":\"safe\",\"confidence\":0.95,\"category\":\"none\","
            "\"summary\":\"Nothing suspicious detected on screen.\","
            "\"recommended_action\":\"No action needed.\",\"evidence\":[],\"intervene\":false,"
            "\"source\":\"auto\",\"engine\":\"local\",\"model\":\"\"}");
}

TEST(VerdictJson, EscapesControlsAndQuotesButNotNonAscii) {
  EXPECT_EQ(to_json(sample_verdict()),
            "{\"id\":\"3f2a9c1e-8b4d-4e6f-a1b2-c3d4e5f60718\",\"ts\":1700000123456,"
            "\"verdict\":\"danger\",\"confidence\":0.85,\"category\":\"phishing\","
            "\"summary\":\"Fake \\\"bank\\\" login\\nasks for a code \xe2\x80\x94 stop\","
            "\"recommended_action\":\"Close the tab\\\\window.\","
            "\"evidence\":[\"url: paypa1.com\",\"tab\\there\",\"esc\\u001b\"],"
            "\"intervene\":true,\"source\":\"manual\",\"engine\":\"cloud\","
            "\"model\":\"qwen/qwen3-vl-8b-instruct\"}");
}

TEST(VerdictJson, ConfidenceUsesTheRecordNumberForms) {
  const struct {
    double confidence;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},
      {0.0, "0.0"},
      {0.95, "0.95"},
      {0.85, "0.85"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {1e16, "1e+16"},
      {1.25e20, "1.25e+20"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& c : cases) {
    Verdict v = Verdict::safe_local(kId, 1);
    v.confidence = c.confidence;
    const std::string text = to_json(v);
    EXPECT_NE(text.find(std::string("\"confidence\":") + c.text + ",\"category\""),
              std::string::npos)
        << c.text << " in " << text;
  }
}

AlertRecord sample_alert(bool with_thumb) {
  AlertRecord a;
  a.verdict = Verdict::safe_local(kId, 5);
  a.verdict.verdict = "suspicious";
  a.acted = "none";
  a.hash_prev = std::string(64, '0');
  a.hash_this = std::string(64, 'a');
  if (with_thumb) a.thumb = "data:image/png;base64,AAAA";
  return a;
}

TEST(AlertJson, ThumbKeyOnlyWhenPresentAndLast) {
  const std::string verdict_part =
      "{\"id\":\"3f2a9c1e-8b4d-4e6f-a1b2-c3d4e5f60718\",\"ts\":5,\"verdict\":\"suspicious\","
      "\"confidence\":0.95,\"category\":\"none\","
      "\"summary\":\"Nothing suspicious detected on screen.\","
      "\"recommended_action\":\"No action needed.\",\"evidence\":[],\"intervene\":false,"
      "\"source\":\"auto\",\"engine\":\"local\",\"model\":\"\",\"acted\":\"none\","
      "\"hash_prev\":\"" +
      std::string(64, '0') + "\",\"hash_this\":\"" + std::string(64, 'a') + "\"";
  EXPECT_EQ(to_json(sample_alert(false)), verdict_part + "}");
  EXPECT_EQ(to_json(sample_alert(true)),
            verdict_part + ",\"thumb\":\"data:image/png;base64,AAAA\"}");
}

TEST(AlertJson, PrettyExportIndentsNestedListsAndLeavesOutAbsentThumbs) {
  AlertRecord with_evidence = sample_alert(true);
  with_evidence.verdict.evidence = {"a \"b\"", "c"};
  with_evidence.hash_this = "h1";
  with_evidence.hash_prev = "h0";
  AlertRecord plain = sample_alert(false);
  plain.hash_this = "h2";
  plain.hash_prev = "h1";
  plain.verdict.confidence = 1.0;

  const std::string expected =
      "[\n"
      "  {\n"
      "    \"id\": \"3f2a9c1e-8b4d-4e6f-a1b2-c3d4e5f60718\",\n"
      "    \"ts\": 5,\n"
      "    \"verdict\": \"suspicious\",\n"
      "    \"confidence\": 0.95,\n"
      "    \"category\": \"none\",\n"
      "    \"summary\": \"Nothing suspicious detected on screen.\",\n"
      "    \"recommended_action\": \"No action needed.\",\n"
      "    \"evidence\": [\n"
      "      \"a \\\"b\\\"\",\n"
      "      \"c\"\n"
      "    ],\n"
      "    \"intervene\": false,\n"
      "    \"source\": \"auto\",\n"
      "    \"engine\": \"local\",\n"
      "    \"model\": \"\",\n"
      "    \"acted\": \"none\",\n"
      "    \"hash_prev\": \"h0\",\n"
      "    \"hash_this\": \"h1\",\n"
      "    \"thumb\": \"data:image/png;base64,AAAA\"\n"
      "  },\n"
      "  {\n"
      "    \"id\": \"3f2a9c1e-8b4d-4e6f-a1b2-c3d4e5f60718\",\n"
      "    \"ts\": 5,\n"
      "    \"verdict\": \"suspicious\",\n"
      "    \"confidence\": 1.0,\n"
      "    \"category\": \"none\",\n"
      "    \"summary\": \"Nothing suspicious detected on screen.\",\n"
      "    \"recommended_action\": \"No action needed.\",\n"
      "    \"evidence\": [],\n"
      "    \"intervene\": false,\n"
      "    \"source\": \"auto\",\n"
      "    \"engine\": \"local\",\n"
      "    \"model\": \"\",\n"
      "    \"acted\": \"none\",\n"
      "    \"hash_prev\": \"h1\",\n"
      "    \"hash_this\": \"h2\"\n"
      "  }\n"
      "]";
  EXPECT_EQ(to_pretty_json({with_evidence, plain}), expected);
  EXPECT_EQ(to_pretty_json({}), "[]");
}

TEST(StatusJson, StartedAtIsNullWhenOffAndFullDigitsWhenOn) {
  SentrelStatus off;
  EXPECT_EQ(to_json(off),
            "{\"active\":false,\"interval_ms\":8000,\"frames_captured\":0,\"alerts_count\":0,"
            "\"badge\":\"green\",\"started_at\":null,\"signed_in\":false}");
  SentrelStatus on;
  on.active = true;
  on.started_at = std::uint64_t{1} << 60;
  on.frames_captured = UINT64_MAX;
  on.badge = "red";
  on.signed_in = true;
  EXPECT_EQ(to_json(on),
            "{\"active\":true,\"interval_ms\":8000,\"frames_captured\":18446744073709551615,"
            "\"alerts_count\":0,\"badge\":\"red\",\"started_at\":1152921504606846976,"
            "\"signed_in\":true}");
}

TEST(RecordJson, EveryRecordWritesItsKeysInDeclarationOrder) {
  Device device{"AA:BB:cc:00:11:22", "192.168.1.7", "Apple, Inc.", false, 42};
  SupplyChainFinding finding{"npm", "left-pad", "1.3.0", "/p/package-lock.json", "high", "GHSA-x"};
  NetworkState network;
  network.devices = {device};
  network.dns_ok = true;
  network.dns_detail = "1.1.1.1";
  network.wifi_detail = "WEP";
  network.open_ports = {{5432, "postgres"}, {22, "sshd"}};
  network.checked_at = 9;

  const struct {
    std::string actual;
    const char* expected;
  } cases[] = {
      {to_json(Thought{"t-1", "eye", "Watching \xe2\x80\x94 quiet", 7, true}),
       "{\"id\":\"t-1\",\"icon\":\"eye\",\"text\":\"Watching \xe2\x80\x94 quiet\",\"ts\":7,"
       "\"heartbeat\":true}"},
      {to_json(AuthState{true, "a@b.c", ""}),
       "{\"signed_in\":true,\"email\":\"a@b.c\",\"name\":\"\"}"},
      {to_json(EgressRow{3, "screen-capture", 0, "", true, "password manager"}),
       "{\"ts\":3,\"endpoint\":\"screen-capture\",\"bytes\":0,\"model\":\"\","
       "\"suppressed\":true,\"reason\":\"password manager\"}"},
      {to_json(ChatSession{"legacy", "Earlier conversation", 1, 2, 3}),
       "{\"id\":\"legacy\",\"title\":\"Earlier conversation\",\"created_at\":1,"
       "\"updated_at\":2,\"message_count\":3}"},
      {to_json(ChatMessage{"user", "hi/there", 4}),
       "{\"role\":\"user\",\"content\":\"hi/there\",\"ts\":4}"},
      {to_json(network),
       "{\"devices\":[{\"mac\":\"AA:BB:cc:00:11:22\",\"ip\":\"192.168.1.7\","
       "\"vendor\":\"Apple, Inc.\",\"known\":false,\"first_seen\":42}],\"dns_ok\":true,"
       "\"dns_detail\":\"1.1.1.1\",\"wifi_secure\":false,\"wifi_detail\":\"WEP\","
       "\"open_ports\":[{\"port\":5432,\"process\":\"postgres\"},{\"port\":22,"
       "\"process\":\"sshd\"}],\"checked_at\":9}"},
      {to_json(SupplyChainResult{"B", 80, {finding}}),
       "{\"grade\":\"B\",\"score\":80,\"findings\":[{\"ecosystem\":\"npm\",\"name\":\"left-pad\","
       "\"version\":\"1.3.0\",\"source_path\":\"/p/package-lock.json\",\"severity\":\"high\","
       "\"advisory\":\"GHSA-x\"}]}"},
      {to_json(SupplyChainResult{"A", 100, {}}), "{\"grade\":\"A\",\"score\":100,\"findings\":[]}"},
      {to_json(std::vector<Port>{}), "[]"},
      {to_json(std::vector<ChatMessage>{{"user", "a", 1}, {"assistant", "b", 2}}),
       "[{\"role\":\"user\",\"content\":\"a\",\"ts\":1},"
       "{\"role\":\"assistant\",\"content\":\"b\",\"ts\":2}]"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(GenericValue, VerdictKeysComeOutSortedWithRecordNumberForms) {
  Verdict v = sample_verdict();
  v.ts = std::uint64_t{1} << 60;
  v.confidence = 1.0;
  EXPECT_EQ(json::dump_sorted(to_value(v)),
            "{\"category\":\"phishing\",\"confidence\":1.0,\"engine\":\"cloud\","
            "\"evidence\":[\"url: paypa1.com\",\"tab\\there\",\"esc\\u001b\"],"
            "\"id\":\"3f2a9c1e-8b4d-4e6f-a1b2-c3d4e5f60718\",\"intervene\":true,"
            "\"model\":\"qwen/qwen3-vl-8b-instruct\","
            "\"recommended_action\":\"Close the tab\\\\window.\",\"source\":\"manual\","
            "\"summary\":\"Fake \\\"bank\\\" login\\nasks for a code \xe2\x80\x94 stop\","
            "\"ts\":1152921504606846976,\"verdict\":\"danger\"}");
  v.confidence = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(to_value(v)["confidence"].is_null());
}

TEST(GenericValue, FindingKeysComeOutSorted) {
  const SupplyChainFinding f{"pypi", "requests", "2.0", "/r.txt", "critical", "CVE-1"};
  EXPECT_EQ(json::dump_sorted(to_value(f)),
            "{\"advisory\":\"CVE-1\",\"ecosystem\":\"pypi\",\"name\":\"requests\","
            "\"severity\":\"critical\",\"source_path\":\"/r.txt\",\"version\":\"2.0\"}");
}

}  // namespace
}  // namespace sentrel::store
