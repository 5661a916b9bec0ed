#pragma once
// Text as the program holds it: UTF-8, counted in bytes wherever it is
// stored. Text cut to a width keeps whole characters only, and letters
// compare without regard to case in every alphabet, not only A to Z.
//
// Bytes that are not UTF-8 (text written by some other program) are kept
// as they are and count as one character each.

#include <cstddef>
#include <string>
#include <string_view>

namespace qvn {

// The bytes a UTF-8 sequence takes, from its first byte; 0 for a byte that
// starts none (a continuation byte, or one that UTF-8 never uses).
constexpr size_t utf8_sequence_length(unsigned char first) {
  if (first < 0x80) return 1;
  if (first >= 0xC2 && first <= 0xDF) return 2;
  if (first >= 0xE0 && first <= 0xEF) return 3;
  if (first >= 0xF0 && first <= 0xF4) return 4;
  return 0;
}

// The length in bytes of the longest start of `text` that fits in `width`
// bytes and does not end inside a character.
constexpr size_t whole_characters(std::string_view text, size_t width) {
  if (text.size() <= width) return text.size();
  auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  if (!continuation(text[width])) return width;
  // The byte after the cut continues a character; find where that one starts.
  size_t first = width;
  while (first > 0 && width - first < 3 && continuation(text[first - 1])) --first;
  if (first == 0) return width;
  --first;
  return utf8_sequence_length(static_cast<unsigned char>(text[first])) > width - first ? first : width;
}

// The longest start of `text` that fits in `width` bytes with whole characters.
constexpr std::string_view cut_to_width(std::string_view text, size_t width) {
  return text.substr(0, whole_characters(text, width));
}

// The text with every letter in upper case.
std::string upper_case(std::string_view text);

// The text's characters with their case folded, to compare or order texts
// without regard to case: a letter stands as its upper case does after its
// lower case, so that letters of one alphabet keep their order and "_"
// still sorts after them, as it does after A to Z.
std::u32string case_folded(std::string_view text);

// True when both texts hold the same characters, letters without regard to case.
bool same_ignoring_case(std::string_view a, std::string_view b);

}  // namespace qvn
