// The screening must give exactly the findings (kinds, severities, texts, order) and
// score of its first implementation, kept as the oracle in tests/fakes. A large corpus of
// generated context strings is screened by both: brand words, brands a few edits away
// (look-alike digits, capitals, non-ASCII letters included), brands inside longer labels,
// random labels, IP hosts, deep chains, user parts, ports, and raw bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/prefilter.h"
#include "fakes/prefilter_reference.h"

namespace sentrel::prefilter {
namespace {

// Characters that edits and random labels draw from: letters, look-alike digits and
// symbols, separators, capitals and a few multi-byte letters and spaces.
const std::vector<std::string> kPieces = {"a",        "b",
                                          "c",        "d",
                                          "e",        "g",
                                          "i",        "k",
                                          "l",        "m",
                                          "n",        "o",
                                          "p",        "r",
                                          "s",        "t",
                                          "u",        "w",
                                          "y",        "0",
                                          "1",        "3",
                                          "5",        "!",
                                          "|",        "$",
                                          "@",        "-",
                                          "_",        "A",
                                          "P",        "L",
                                          "O",        "\xc3\xa9",
                                          "\xd0\xb0", "\xc4\xb0",
                                          "\xc3\x9f", "\xf0\x9f\x98\x80",
                                          "\xc2\xa0", " ",
                                          ":",        "/"};

class Corpus {
 public:
  explicit Corpus(std::uint64_t seed) : random_(seed) {}

  std::string next() {
    if (pick(20) == 0) return raw_bytes();
    static const std::vector<std::string> schemes = {"https://",        "https://", "http://", "",
                                                     "https://http://", "HTTPS://", "ftp://"};
    std::string text = schemes[pick(schemes.size())];
    if (pick(10) == 0) text += pick(2) == 0 ? "user@" : "a:b@c@";
    if (pick(5) == 0) text += pick(2) == 0 ? "www." : "www.www.";
    const std::size_t labels = 1 + pick(6);
    for (std::size_t i = 0; i < labels; ++i) {
      if (i > 0) text += pick(25) == 0 ? ".." : ".";
      text += label();
    }
    if (pick(4) == 0) text += pick(2) == 0 ? ":8443" : "/login?next=/#top";
    return text;
  }

 private:
  std::size_t pick(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
  }

  std::string brand() { return std::string(BRANDS[pick(BRANDS.size())]); }

  std::string label() {
    switch (pick(8)) {
      case 0:
        return brand();
      case 1:
      case 2:
        return edited(brand(), 1 + pick(3));
      case 3: {
        static const std::vector<std::string> around = {"secure-", "my", "-login", "_id", "x"};
        const std::string& part = around[pick(around.size())];
        return pick(2) == 0 ? part + edited(brand(), pick(2)) : edited(brand(), pick(2)) + part;
      }
      case 4:
        return std::to_string(pick(300));
      case 5:
        return "xn--" + random_label(2 + pick(8));
      default:
        return random_label(pick(16));
    }
  }

  std::string edited(std::string text, std::size_t edits) {
    for (std::size_t i = 0; i < edits; ++i) {
      const std::size_t at = text.empty() ? 0 : pick(text.size());
      const std::string& piece = kPieces[pick(kPieces.size())];
      switch (pick(3)) {
        case 0:
          text.insert(at, piece);
          break;
        case 1:
          if (!text.empty()) text.erase(at, 1);
          break;
        default:
          if (!text.empty()) text.replace(at, 1, piece);
      }
    }
    return text;
  }

  std::string random_label(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += kPieces[pick(kPieces.size())];
    return text;
  }

  std::string raw_bytes() {
    std::string text(pick(40), '\0');
    for (char& c : text) c = static_cast<char>(pick(256));
    return text;
  }

  std::mt19937_64 random_;
};

std::string escaped(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

TEST(PrefilterDifferential, MatchesTheFirstImplementationOnAGeneratedCorpus) {
  Corpus corpus(20261215);
  std::size_t brand_findings = 0;
  int mismatches = 0;
  for (int i = 0; i < 30000 && mismatches < 5; ++i) {
    const std::string text = corpus.next();
    const PrefilterResult expected = testing::reference_prefilter::check_url(text);
    const PrefilterResult actual = check_url(text);
    if (actual.findings != expected.findings || actual.score != expected.score) {
      ++mismatches;
      ADD_FAILURE() << "screening differs for \"" << escaped(text)
                    << "\": " << actual.findings.size() << " findings, score " << actual.score
                    << "; expected " << expected.findings.size() << ", score " << expected.score;
    }
    for (const Finding& finding : expected.findings) {
      brand_findings += finding.kind == "brand_impersonation" ? 1 : 0;
    }
  }
  // The corpus is only a test of the brand rule when it makes that rule fire often.
  EXPECT_GT(brand_findings, 9000u);
}

}  // namespace
}  // namespace sentrel::prefilter
