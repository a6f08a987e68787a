// Module texts in UTF-8: the code page 437 table against the C library's
// converter, the strict UTF-8 check, and the choice between keeping a text
// and reading it in its format's code page.
#include "module/text_encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// What iconv makes of one byte in `code`, or "" where it cannot.
std::string Converted(const char* code, unsigned char byte) {
  iconv_t converter = iconv_open("UTF-8", code);
  if (converter == reinterpret_cast<iconv_t>(-1)) return "";
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* from = in;
  char* to = out;
  size_t inLeft = 1, outLeft = sizeof out;
  const size_t done = iconv(converter, &from, &inLeft, &to, &outLeft);
  iconv_close(converter);
  return done == static_cast<size_t>(-1) ? "" : std::string(out, sizeof out - outLeft);
}

TEST(TextEncoding, Cp437TableMatchesTheCodePage) {
  if (Converted("IBM437", 0x80).empty()) GTEST_SKIP() << "iconv has no IBM437 here";
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    EXPECT_EQ(TextToUtf8(text, TextEncoding::kCp437), Converted("IBM437", byte))
        << std::hex << byte;
  }
}

TEST(TextEncoding, Latin1IsTheByteItselfAndC1ControlsAreBlanks) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    const std::string expected = byte < 0xA0 ? " " : Converted("ISO-8859-1", byte);
    EXPECT_EQ(TextToUtf8(text, TextEncoding::kLatin1), expected) << std::hex << byte;
  }
}

TEST(TextEncoding, ValidUtf8IsKeptAndAnythingElseIsReadInTheCodePage) {
  struct Case {
    std::string text;
    std::string cp437;   // read as an IT, S3M or MOD text
    std::string latin1;  // read as an XM text
  };
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"", "", ""},
      {"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x99\xAA \xF0\x9F\x8E\xB5",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x99\xAA "
       "\xF0\x9F\x8E\xB5",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x99\xAA \xF0\x9F\x8E\xB5"},
      // "REDäöü" stored in code page 437, and "Café" in Latin-1.
      {"RED\x84\x94\x81", "RED\xC3\xA4\xC3\xB6\xC3\xBC", "RED   "},
      {"Caf\xE9", "Caf\xCE\x98", "Caf\xC3\xA9"},
      // A UTF-8 C1 control (CSI) is a blank; ASCII controls stay for the caller.
      {"a\xC2\x9B"
       "2Jb\x1B",
       "a 2Jb\x1B", "a 2Jb\x1B"},
      // Not UTF-8: overlong, a surrogate, past U+10FFFF, cut short, a stray
      // continuation byte; one bad sequence sends the whole text to the code page.
      {"\xC0\xAF", "\xE2\x94\x94\xC2\xBB", "\xC3\x80\xC2\xAF"},
      {"\xED\xA0\x80", "\xCF\x86\xC3\xA1\xC3\x87", "\xC3\xAD\xC2\xA0 "},
      {"\xF4\x90\x80\x80", "\xE2\x8C\xA0\xC3\x89\xC3\x87\xC3\x87", "\xC3\xB4   "},
      {"ok \xC3\xA9 \xE2\x82", "ok \xE2\x94\x9C\xE2\x8C\x90 \xCE\x93\xC3\xA9",
       "ok \xC3\x83\xC2\xA9 \xC3\xA2 "},
      {"\x80", "\xC3\x87", " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToUtf8(c.text, TextEncoding::kCp437), c.cp437) << c.text;
    EXPECT_EQ(TextToUtf8(c.text, TextEncoding::kLatin1), c.latin1) << c.text;
  }
}

TEST(TextEncoding, StrictUtf8) {
  const std::pair<std::string, bool> cases[] = {
      {"ascii", true},
      {"\xC2\x80", true},
      {"\xDF\xBF", true},
      {"\xE0\xA0\x80", true},
      {"\xEF\xBF\xBF", true},
      {"\xF0\x90\x80\x80", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xC1\xBF", false},
      {"\xE0\x9F\xBF", false},
      {"\xED\xBF\xBF", false},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xF5\x80\x80\x80", false},
      {"\xC2", false},
      {"\xE2\x82", false},
      {"\xBF", false},
      {"\xC2\x41", false},
      {"\xFF", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidUtf8(text), valid) << text;
}

}  // namespace
