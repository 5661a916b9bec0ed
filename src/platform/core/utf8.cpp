#include "platform/core/utf8.h"

#include <locale.h>
#include <wctype.h>

namespace qvn {

namespace {

// A byte that is no part of a UTF-8 character stands for itself as one of
// U+DC80 to U+DCFF, which UTF-8 text never holds, so that it compares
// equal to the same byte only.
constexpr char32_t kStrayByte = 0xDC00;

struct Character {
  char32_t code = 0;
  size_t length = 1;  // bytes it takes in the text
  bool stray = false;
};

Character decode(std::string_view text, size_t at) {
  const auto first = static_cast<unsigned char>(text[at]);
  const size_t length = utf8_sequence_length(first);
  const Character stray{kStrayByte + first, 1, true};
  if (length == 1) return {first, 1, false};
  if (length == 0 || at + length > text.size()) return stray;
  char32_t code = first & (0x7Fu >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return stray;
    code = (code << 6) | (next & 0x3Fu);
  }
  // Longer forms than a character needs, and surrogates, are no characters.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return stray;
  return {code, length, false};
}

void encode(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The C library's letters of all alphabets; without that locale only A to
// Z have a case.
locale_t unicode_letters() {
  static const locale_t letters = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return letters;
}

char32_t upper(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  const locale_t letters = unicode_letters();
  return letters != nullptr ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), letters)) : c;
}

char32_t lower(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  const locale_t letters = unicode_letters();
  return letters != nullptr ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), letters)) : c;
}

}  // namespace

std::string upper_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const Character c = decode(text, at);
    if (c.stray) {
      out += text[at];
    } else {
      encode(upper(c.code), out);
    }
    at += c.length;
  }
  return out;
}

std::u32string case_folded(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const Character c = decode(text, at);
    out += c.stray ? c.code : upper(lower(c.code));
    at += c.length;
  }
  return out;
}

bool same_ignoring_case(std::string_view a, std::string_view b) { return case_folded(a) == case_folded(b); }

}  // namespace qvn
