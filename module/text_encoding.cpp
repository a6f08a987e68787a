/*
 * Converts module texts to UTF-8 in two passes. IsValidUtf8 first walks the whole text with
 * SequenceLength; if every sequence is well formed the text is copied sequence by sequence,
 * otherwise each byte is mapped through the code page and written by AppendUtf8. Both ways turn C1
 * controls into blanks.
 */
#include "module/text_encoding.h"

namespace {

// The branches pick the shortest form, 1 to 4 bytes: six bits go in each continuation byte and the
// rest in the lead. U+00E9 becomes C3 A9.
void AppendUtf8(char32_t point, std::string* out) {
  if (point < 0x80) {
    *out += static_cast<char>(point);
  } else if (point < 0x800) {
    *out += static_cast<char>(0xC0 | point >> 6);
    *out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    *out += static_cast<char>(0xE0 | point >> 12);
    *out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | point >> 18);
    *out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// The length of the well-formed sequence at `at` (shortest form, no
// surrogates, at most U+10FFFF), or 0.
size_t SequenceLength(std::string_view text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80;  // the second byte's range, narrowed where forms overlap
  unsigned char high = 0xBF;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is malformed; this must be known before the bytes
  // after the lead are read.
  if (text.size() - at < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

// Expects a length that SequenceLength accepted, as it indexes the lead masks. C3 A9 gives 3, then
// 3 << 6 | 0x29 = 0xE9.
char32_t SequenceValue(std::string_view text, size_t at, size_t length) {
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t point = static_cast<unsigned char>(text[at]) & kLeadBits[length];
  for (size_t i = 1; i < length; ++i)
    point = point << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return point;
}

bool IsC1Control(char32_t point) { return point >= 0x80 && point <= 0x9F; }

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string TextToUtf8(std::string_view text, TextEncoding encoding) {
  std::string out;
  out.reserve(text.size());
  if (IsValidUtf8(text)) {
    for (size_t at = 0; at < text.size();) {
      const size_t length = SequenceLength(text, at);
      // U+0080 to U+009F take two bytes in UTF-8, so no other length needs decoding.
      if (length == 2 && IsC1Control(SequenceValue(text, at, length)))
        out += ' ';
      else
        out.append(text, at, length);
      at += length;
    }
    return out;
  }
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    char32_t point = byte;
    // A Latin-1 byte is its own code point; the 437 table starts at byte 0x80.
    if (byte >= 0x80) point = encoding == TextEncoding::kCp437 ? kCp437Glyphs[byte - 0x80] : byte;
    AppendUtf8(IsC1Control(point) ? U' ' : point, &out);
  }
  return out;
}
