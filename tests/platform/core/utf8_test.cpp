// Text cut to a width in bytes keeps whole UTF-8 characters, and letters of
// every alphabet compare without regard to case.

#include "platform/core/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvn {
namespace {

struct CutCase {
  const char* what;
  std::string text;
  size_t width;
  std::string kept;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.what; }

const std::string euro = "€";  // three bytes
const std::string face = "😀";  // four bytes

const std::vector<CutCase> kCuts = {
    {"text that fits is kept whole", "abü", 4, "abü"},
    {"a cut between characters", "abcdef", 3, "abc"},
    {"a cut after the first byte of two", "bbbü", 4, "bbb"},
    {"a cut inside three bytes", "ab" + euro, 3, "ab"},
    {"a cut after two bytes of three", "ab" + euro, 4, "ab"},
    {"a cut inside four bytes", "a" + face + "z", 4, "a"},
    {"a cut after four bytes", "a" + face + "z", 5, "a" + face},
    {"letters of two bytes, then plain ones", "üü" + std::string(10, 'a'), 7, "üüaaa"},
    {"stray continuation bytes count one each", "a\x80\x80\x80\x80", 3, "a\x80\x80"},
    {"a stray byte that starts nothing", "ab\xFF" + std::string("cd"), 3, "ab\xFF"},
    {"nothing fits in no bytes", "ü", 0, ""},
    {"a broken character cut in its middle goes whole", "a\xE2\x82z", 2, "a"},
};

class CutToWidth : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutToWidth, KeepsWholeCharactersOnly) {
  const CutCase& c = GetParam();
  EXPECT_EQ(cut_to_width(c.text, c.width), c.kept);
  EXPECT_EQ(whole_characters(c.text, c.width), c.kept.size());
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutToWidth, ::testing::ValuesIn(kCuts));

TEST(UpperCase, TurnsTheLettersOfEveryAlphabet) {
  EXPECT_EQ(upper_case("/odd/Ünïcødé.app"), "/ODD/ÜNÏCØDÉ.APP");
  EXPECT_EQ(upper_case("σοφία"), "ΣΟΦΊΑ");
  EXPECT_EQ(upper_case("a1_b\xFF" + std::string("c")), "A1_B\xFF" + std::string("C")) << "a stray byte stays as it is";
}

struct CaseCase {
  const char* what;
  std::string a;
  std::string b;
  bool same;
};

void PrintTo(const CaseCase& c, std::ostream* os) { *os << c.what; }

class IgnoringCase : public ::testing::TestWithParam<CaseCase> {};

TEST_P(IgnoringCase, ComparesLettersOfEveryAlphabet) {
  const CaseCase& c = GetParam();
  EXPECT_EQ(same_ignoring_case(c.a, c.b), c.same);
  EXPECT_EQ(same_ignoring_case(c.b, c.a), c.same);
}

INSTANTIATE_TEST_SUITE_P(Names, IgnoringCase,
                         ::testing::Values(CaseCase{"ascii", "Main.App", "MAIN.APP", true},
                                           CaseCase{"latin letters", "Ünïcødé.APP", "ÜNÏCØDÉ.app", true},
                                           CaseCase{"greek final sigma", "ς", "Σ", true},
                                           CaseCase{"letters of different byte lengths", "ſ", "s", true},
                                           CaseCase{"different letters", "ü", "u", false},
                                           CaseCase{"different lengths", "ab", "abc", false},
                                           CaseCase{"a stray byte matches only itself", "a\xFF", "A\xFF", true},
                                           CaseCase{"a stray byte is no letter", "\xDC", "\xFC", false}));

// Ordering by the folded text keeps A to Z before "_", as in upper case.
TEST(CaseFolded, OrdersLettersAsUpperCaseDoes) {
  EXPECT_LT(case_folded("ab"), case_folded("A_"));
  EXPECT_LT(case_folded("ä"), case_folded("Ö"));
  EXPECT_EQ(case_folded("ß"), case_folded("ẞ"));
}

}  // namespace
}  // namespace qvn
