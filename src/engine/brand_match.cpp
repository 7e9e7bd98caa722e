// The brand test of the link screening, done once per label for all brands: one pass of
// the label for containment (brands looked up by their first two bytes), and edit
// distances only for brands of a nearby length that a count of shared letters cannot rule
// out, each one bit-parallel (Myers' algorithm) over the label's characters. Brands are
// handled as sets of bits, one bit per brand, so most steps test all brands at once.
#include "engine/brand_match.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <optional>

#include "engine/prefilter.h"
#include "util/utf8.h"

namespace sentrel::prefilter {

namespace {

static_assert(BRANDS.size() <= 64, "a BrandSet holds one bit per brand");

// A brand of fewer bytes is a short brand: word-boundary containment, one edit.
constexpr std::size_t kShortBrand = 5;
// The edit test only pairs a label and a brand whose byte lengths differ by at most this.
constexpr std::size_t kLengthSlack = 2;
constexpr std::size_t kLongestBrand =
    std::max_element(BRANDS.begin(), BRANDS.end(), [](std::string_view a, std::string_view b) {
      return a.size() < b.size();
    })->size();
constexpr std::size_t kShortestBrand =
    std::min_element(BRANDS.begin(), BRANDS.end(), [](std::string_view a, std::string_view b) {
      return a.size() < b.size();
    })->size();
constexpr std::size_t kLongestEditLabel = kLongestBrand + kLengthSlack;
static_assert(kShortestBrand >= 2, "containment looks brands up by their first two bytes");

constexpr BrandSet bit(std::size_t brand) {
  return BrandSet{1} << brand;
}

// Brands are written in small letters and digits; every other character shares one
// index, which no brand character has.
constexpr std::size_t kOtherCharacter = 36;

constexpr std::size_t char_index(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= '0' && c <= '9') return 26 + (c - '0');
  return kOtherCharacter;
}

// A character's bit in a letter set: letters and digits have their own bits, every other
// character shares one of the rest. Two letter sets then bound the edit distance from
// below (see beyond_letter_bound), whatever characters share a bit.
constexpr std::uint64_t letter_bit(char32_t c) {
  const std::size_t index = char_index(c);
  return std::uint64_t{1} << (index != kOtherCharacter ? index : kOtherCharacter + c % 28);
}

static_assert(std::all_of(BRANDS.begin(), BRANDS.end(),
                          [](std::string_view brand) {
                            return std::all_of(brand.begin(), brand.end(), [](char c) {
                              return char_index(static_cast<unsigned char>(c)) != kOtherCharacter;
                            });
                          }),
              "brand words are small letters and digits");

constexpr std::array<std::uint64_t, 128> kAsciiLetters = [] {
  std::array<std::uint64_t, 128> table{};
  for (char32_t c = 0; c < 128; ++c) table[c] = letter_bit(c);
  return table;
}();

constexpr std::uint32_t threshold_of(std::string_view brand) {
  return brand.size() < kShortBrand ? 1 : 2;
}

// A number below 16 for each brand, kept as four bit slices: slice i holds bit i of every
// brand's number, so one operation on a slice works on all brands.
struct BrandCounts {
  std::array<BrandSet, 4> slices{};

  // Adds one to the number of each brand in `brands`.
  constexpr void increment(BrandSet brands) {
    BrandSet carry = brands;
    for (BrandSet& slice : slices) {
      const BrandSet sum = slice ^ carry;
      carry &= slice;
      slice = sum;
    }
  }

  // The brands whose number is at least their number in `floor`.
  [[nodiscard]] BrandSet at_least(const BrandCounts& floor) const {
    BrandSet greater = 0;
    BrandSet equal = ~BrandSet{0};
    for (std::size_t i = slices.size(); i-- > 0;) {
      greater |= equal & slices[i] & ~floor.slices[i];
      equal &= ~(slices[i] ^ floor.slices[i]);
    }
    return greater | equal;
  }
};

struct BrandTables {
  std::array<BrandSet, 256> by_first_byte{};
  std::array<BrandSet, 256> by_second_byte{};
  std::array<BrandSet, kLongestBrand + 1> by_length{};
  // By a label's byte length: the brands the edit test pairs it with.
  std::array<BrandSet, kLongestEditLabel + 1> near_length{};
  // By a label's length in characters: the brands its length alone keeps within the
  // brand's threshold of edits (each edit changes the length by at most one).
  std::array<BrandSet, kLongestEditLabel + 1> within_reach{};
  // By the same length: whether those brands are so many that the letter bound is cheaper
  // counted for all brands at once.
  std::array<bool, kLongestEditLabel + 1> crowded_reach{};
  std::array<std::uint64_t, BRANDS.size()> letters{};
  // By letter-set bit: the brands holding a character of that bit.
  std::array<BrandSet, 64> holding{};
  // By the number of bits in a text's letter set: per brand, how many bits the text must
  // share with it so that at most the brand's threshold of bits is unshared on each side.
  std::array<BrandCounts, kLongestEditLabel + 1> shared_floor{};
};

constexpr BrandTables make_tables() {
  BrandTables tables;
  for (std::size_t b = 0; b < BRANDS.size(); ++b) {
    const std::string_view brand = BRANDS[b];
    tables.by_first_byte[static_cast<unsigned char>(brand[0])] |= bit(b);
    tables.by_second_byte[static_cast<unsigned char>(brand[1])] |= bit(b);
    tables.by_length[brand.size()] |= bit(b);
    for (std::size_t length = 0; length <= kLongestEditLabel; ++length) {
      const std::size_t gap = length > brand.size() ? length - brand.size() : brand.size() - length;
      if (gap <= kLengthSlack) tables.near_length[length] |= bit(b);
      if (gap <= threshold_of(brand)) tables.within_reach[length] |= bit(b);
    }
    for (const char c : brand) {
      const std::uint64_t letter = letter_bit(static_cast<unsigned char>(c));
      tables.letters[b] |= letter;
      tables.holding[static_cast<std::size_t>(std::countr_zero(letter))] |= bit(b);
    }
    const std::uint32_t threshold = threshold_of(brand);
    const auto brand_bits = static_cast<std::uint32_t>(std::popcount(tables.letters[b]));
    for (std::uint32_t distinct = 0; distinct <= kLongestEditLabel; ++distinct) {
      const std::uint32_t floor =
          std::max(brand_bits - threshold, distinct > threshold ? distinct - threshold : 0);
      for (std::uint32_t i = 0; i < floor; ++i) tables.shared_floor[distinct].increment(bit(b));
    }
  }
  for (std::size_t length = 0; length <= kLongestEditLabel; ++length) {
    tables.crowded_reach[length] = std::popcount(tables.within_reach[length]) > 8;
  }
  return tables;
}

constexpr BrandTables kTables = make_tables();

bool is_word_boundary(char c) {
  return c == '-' || c == '.' || c == '_';
}

// The `candidates` that occur in `text`; a short brand counts only where a word boundary
// or the text's edge stands on both sides of the occurrence.
BrandSet contained_brands(std::string_view text, BrandSet candidates) {
  BrandSet found = 0;
  for (std::size_t at = 0; at + kShortestBrand <= text.size() && candidates != 0; ++at) {
    BrandSet starting = kTables.by_first_byte[static_cast<unsigned char>(text[at])] &
                        kTables.by_second_byte[static_cast<unsigned char>(text[at + 1])] &
                        candidates;
    while (starting != 0) {
      const auto b = static_cast<std::size_t>(std::countr_zero(starting));
      starting &= starting - 1;
      const std::string_view brand = BRANDS[b];
      if (!has_prefix(text.substr(at), brand)) continue;
      const std::size_t end = at + brand.size();
      if (brand.size() < kShortBrand && !((at == 0 || is_word_boundary(text[at - 1])) &&
                                          (end == text.size() || is_word_boundary(text[end])))) {
        continue;
      }
      found |= bit(b);
      candidates &= ~bit(b);
    }
  }
  return found;
}

// The character at `at` of a label, read as util::code_points reads it (an invalid byte
// sequence as U+FFFD); `at` moves past it.
char32_t next_char(std::string_view label, std::size_t& at) {
  const auto byte = static_cast<unsigned char>(label[at]);
  if (byte < 0x80) {
    ++at;
    return byte;
  }
  char32_t c = 0;
  const int length = util::decode_sequence(label, at, &c);
  at += static_cast<std::size_t>(length < 0 ? -length : length);
  return length < 0 ? 0xFFFD : c;
}

// Each character of one text that the other lacks costs at least one edit, so the number
// of such distinct characters (on either side) bounds the distance from below: true when
// that bound, between letter sets `a` and `b`, already exceeds `threshold` (1 or 2).
bool beyond_letter_bound(std::uint64_t a, std::uint64_t b, std::uint32_t threshold) {
  const auto drop_lowest = [](std::uint64_t set) { return set & (set - 1); };
  std::uint64_t a_only = drop_lowest(a & ~b);
  std::uint64_t b_only = drop_lowest(b & ~a);
  if (threshold == 2) {
    a_only = drop_lowest(a_only);
    b_only = drop_lowest(b_only);
  }
  return (a_only | b_only) != 0;
}

// The same bound for all brands at once, for a text whose letter set has `distinct` bits:
// the number of bits the text shares with each brand is counted in bit slices (slice i
// holds bit i of every brand's count), and a brand passes when that count leaves at most
// its threshold of bits unshared on either side. The brands that do not pass.
static_assert(kLongestEditLabel < 16, "letter counts of a label fit in four bits");

BrandSet beyond_letter_bound_all(std::uint64_t letters, std::uint32_t distinct) {
  BrandCounts shared;
  for (std::uint64_t rest = letters; rest != 0; rest &= rest - 1) {
    shared.increment(kTables.holding[static_cast<std::size_t>(std::countr_zero(rest))]);
  }
  return ~shared.at_least(kTables.shared_floor[distinct]);
}

// A label prepared for Myers' bit-parallel edit distance: for each character index the
// positions where the label holds it.
struct Pattern {
  std::array<std::uint32_t, kOtherCharacter + 1> positions{};
  std::uint32_t last = 0;  // the bit of the label's last character
  std::uint32_t length = 0;
};

static_assert(kLongestEditLabel <= 32, "a label's positions fit in 32 bits");

Pattern pattern_of(std::string_view label) {
  Pattern pattern;
  std::size_t at = 0;
  while (at < label.size()) {
    pattern.positions[char_index(next_char(label, at))] |= std::uint32_t{1} << pattern.length;
    ++pattern.length;
  }
  pattern.last = pattern.length == 0 ? 0 : std::uint32_t{1} << (pattern.length - 1);
  return pattern;
}

// Levenshtein distance between the pattern's label and a brand: Myers' algorithm with
// Hyyrö's start condition for a whole-text distance (row 0 counts up by one per column).
// Vertical and horizontal differences of the dynamic programme are kept as bit vectors,
// one column per brand character.
std::uint32_t edit_distance(const Pattern& pattern, std::string_view brand) {
  if (pattern.length == 0) return static_cast<std::uint32_t>(brand.size());
  std::uint32_t plus_v = ~std::uint32_t{0};
  std::uint32_t minus_v = 0;
  std::uint32_t score = pattern.length;
  for (const char c : brand) {
    const std::uint32_t eq = pattern.positions[char_index(static_cast<unsigned char>(c))];
    const std::uint32_t x_v = eq | minus_v;
    const std::uint32_t x_h = (((eq & plus_v) + plus_v) ^ plus_v) | eq;
    std::uint32_t plus_h = minus_v | ~(x_h | plus_v);
    std::uint32_t minus_h = plus_v & x_h;
    if ((plus_h & pattern.last) != 0) {
      ++score;
    } else if ((minus_h & pattern.last) != 0) {
      --score;
    }
    plus_h = (plus_h << 1) | 1;
    minus_h <<= 1;
    plus_v = minus_h | ~(x_v | plus_h);
    minus_v = plus_h & x_v;
  }
  return score;
}

// One side of the edit test (the label, or its normalisation, of at most
// kLongestEditLabel bytes): its length in characters and its letter set, and the
// pattern, made only once a brand needs it.
class EditSide {
 public:
  explicit EditSide(std::string_view label) : label_(label) {
    std::size_t at = 0;
    while (at < label.size()) {
      const auto byte = static_cast<unsigned char>(label[at]);
      const std::uint64_t letter =
          byte < 0x80 ? kAsciiLetters[byte] : letter_bit(next_char(label, at));
      at += byte < 0x80 ? 1 : 0;
      distinct_ += (letters_ & letter) == 0 ? 1 : 0;
      letters_ |= letter;
      ++length_;
    }
  }

  [[nodiscard]] std::uint32_t length() const { return length_; }

  // The `candidates` (all within reach of this length) that the letter bound leaves.
  [[nodiscard]] BrandSet letter_reach(BrandSet candidates) const {
    if (kTables.crowded_reach[length_]) {
      return candidates & ~beyond_letter_bound_all(letters_, distinct_);
    }
    BrandSet reach = 0;
    for (BrandSet rest = candidates; rest != 0; rest &= rest - 1) {
      const auto b = static_cast<std::size_t>(std::countr_zero(rest));
      if (!beyond_letter_bound(letters_, kTables.letters[b], threshold_of(BRANDS[b]))) {
        reach |= bit(b);
      }
    }
    return reach;
  }

  std::uint32_t distance(std::size_t b) {
    if (!pattern_) pattern_ = pattern_of(label_);
    return edit_distance(*pattern_, BRANDS[b]);
  }

 private:
  std::string_view label_;
  std::uint32_t length_ = 0;
  std::uint64_t letters_ = 0;
  std::uint32_t distinct_ = 0;  // bits in letters_
  std::optional<Pattern> pattern_;
};

// The `candidates` (brands of a nearby length) within their threshold of edits of the
// label or of its differing normalisation.
BrandSet near_brands(std::string_view label, std::string_view norm, bool norm_differs,
                     BrandSet candidates) {
  EditSide text_side(label);
  // The normalisation maps ASCII bytes to ASCII bytes: it has as many characters.
  candidates &= kTables.within_reach[text_side.length()];
  if (candidates == 0) return 0;
  const BrandSet text_reach = text_side.letter_reach(candidates);
  // An empty side when the normalisation is the label itself: it reaches no brand.
  EditSide norm_side(norm_differs ? norm : std::string_view());
  const BrandSet norm_reach = norm_differs ? norm_side.letter_reach(candidates) : 0;

  BrandSet found = 0;
  for (BrandSet rest = text_reach | norm_reach; rest != 0; rest &= rest - 1) {
    const auto b = static_cast<std::size_t>(std::countr_zero(rest));
    std::uint32_t edits = (text_reach & bit(b)) != 0 ? text_side.distance(b) : UINT32_MAX;
    if ((norm_reach & bit(b)) != 0) edits = std::min(edits, norm_side.distance(b));
    if (edits >= 1 && edits <= threshold_of(BRANDS[b])) found |= bit(b);
  }
  return found;
}

}  // namespace

BrandSet brand_named(std::string_view text) {
  if (text.size() > kLongestBrand) return 0;
  BrandSet same_length = kTables.by_length[text.size()];
  while (same_length != 0) {
    const auto b = static_cast<std::size_t>(std::countr_zero(same_length));
    same_length &= same_length - 1;
    if (same_text(BRANDS[b], text)) return bit(b);
  }
  return 0;
}

BrandSet impersonated_brands(std::string_view host, std::string_view norm_host, BrandSet wanted) {
  BrandSet found = 0;
  std::size_t start = 0;
  while (start <= host.size() && (wanted & ~found) != 0) {
    const std::size_t dot = std::min(host.find('.', start), host.size());
    const std::string_view label = host.substr(start, dot - start);
    const std::string_view norm = norm_host.substr(start, dot - start);
    start = dot + 1;
    if (label.empty()) continue;

    // A label equal to a brand is that brand's own name, never a look-alike of it.
    BrandSet candidates = wanted & ~found & ~brand_named(label);
    found |= contained_brands(label, candidates);
    const bool norm_differs = norm != label;
    if (norm_differs) found |= contained_brands(norm, candidates & ~found);
    if (label.size() <= kLongestEditLabel) {
      candidates &= ~found & kTables.near_length[label.size()];
      if (candidates != 0) found |= near_brands(label, norm, norm_differs, candidates);
    }
  }
  return found;
}

}  // namespace sentrel::prefilter
