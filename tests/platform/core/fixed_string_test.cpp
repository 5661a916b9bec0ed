#include "platform/core/fixed_string.h"

#include <gtest/gtest.h>

using qvn::CString;
using qvn::FixedString;

TEST(FixedString, PadsAndClipsOnAssignment) {
  FixedString<5> s = "ab";
  EXPECT_EQ(s.raw(), "ab   ");
  EXPECT_EQ(s.clipped(), "ab");
  s = "abcdefgh";
  EXPECT_EQ(s.raw(), "abcde");
  s = "";
  EXPECT_TRUE(s.blank());
  EXPECT_EQ(s.raw(), "     ");
}

TEST(FixedString, TrailingBlanksDoNotCountInComparisons) {
  FixedString<8> a = "abc";
  FixedString<8> b = "abc  ";
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == "abc ");
  EXPECT_FALSE(a == " abc");
}

TEST(FixedString, IsExactlyItsWidth) {
  static_assert(sizeof(FixedString<80>) == 80);
  static_assert(std::is_standard_layout_v<FixedString<80>>);
}

TEST(CString, KeepsAtMostWidthLessOne) {
  CString<5> c = "abcdefg";
  EXPECT_EQ(c.view(), "abcd");
  c = std::string_view("x\0y", 3);
  EXPECT_EQ(c.view(), "x");
  c = "";
  EXPECT_TRUE(c.empty());
}

// A character that does not fit whole is left out, not cut: the field never
// holds a part of one.
TEST(FixedString, KeepsWholeCharactersOnly) {
  FixedString<50> name;
  name = std::string(49, 'b') + "\xC3\xBC";
  EXPECT_EQ(name.raw(), std::string(49, 'b') + " ");
  std::string umlauts;
  for (int i = 0; i < 5; ++i) umlauts += "\xC3\xBC";
  name = umlauts + std::string(45, 'a');
  EXPECT_EQ(name.raw(), umlauts + std::string(40, 'a'));
}

TEST(CString, KeepsWholeCharactersOnly) {
  CString<5> c = "ab\xE2\x82\xAC";
  EXPECT_EQ(c.view(), "ab");
  c = std::string_view("a\xC3\xBC\0z", 5);
  EXPECT_EQ(c.view(), "a\xC3\xBC");
}
