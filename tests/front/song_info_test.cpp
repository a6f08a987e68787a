/*
 * Checks how a module's details are turned into text for the terminal, from single strings up to
 * the whole listing. Tables of cases pin down clock times, the cleaning and conversion of module
 * text to UTF-8, and the status line. The listing is then tested end to end: a stub song with
 * fixed answers goes to PrintSongInfo, whose output is caught in memory and compared as a string.
 */
#include "front/song_info.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "front/status_line.h"
#include "module/qmodule.h"

namespace {

TEST(SongInfoTexts, TenthsAsClockTime) {
  // Input is in tenths of a second and the odd tenths are dropped, not rounded: 599 is 59.9
  // seconds and shows 0:59. Hours appear from 36000 on, so 366010, or 36601 seconds, gives
  // 10:10:01. A negative value means unknown.
  const std::pair<int, const char*> cases[] = {
      {-1, "?:??"},  {0, "0:00"},      {9, "0:00"},        {10, "0:01"},         {599, "0:59"},
      {600, "1:00"}, {35999, "59:59"}, {36000, "1:00:00"}, {366010, "10:10:01"},
  };
  for (auto [tenths, text] : cases) EXPECT_EQ(FormatTenths(tenths), text) << tenths;
  EXPECT_EQ(FormatDuration(-1), "?:??");
  EXPECT_EQ(FormatDuration(0), "0:00.0");
  EXPECT_EQ(FormatDuration(625), "1:02.5");
  EXPECT_EQ(FormatDuration(36009), "1:00:00.9");
}

TEST(SongInfoTexts, ModuleTextIsMadeSafeToPrint) {
  struct Case {
    std::string text;
    bool keepLines;
    std::string printable;
  };
  // Control characters become blanks and trailing blanks go, so the final \x07 leaves no trace.
  // With keepLines, \r and \r\n each count as one line break. A NUL ends the text even when the
  // given size reaches past it.
  const Case cases[] = {
      {"plain name   ", false, "plain name"},
      {"esc\x1b[2Jape\x07", false, "esc [2Jape"},
      {"two\rlines\r\nhere\n", true, "two\nlines\nhere\n"},
      {"two\rlines", false, "two lines"},
      {std::string("cut\0hidden", 10), false, "cut"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PrintableText(c.text.data(), c.text.size(), c.keepLines), c.printable) << c.text;
}

// Each byte alone between two letters, as an IT, S3M or MOD text: ASCII
// as it is, code page 437's glyphs above it, control characters as blanks.
TEST(SongInfoTexts, EveryByteOfACodePage437Text) {
  // Starts at 1 because a NUL would end the text. The counter is an int, since an 8-bit one would
  // wrap after 0xFF and never leave the loop.
  for (int byte = 1; byte <= 0xFF; ++byte) {
    const std::string text = std::string("a") + static_cast<char>(byte) + "z";
    std::string expected = text;
    if (byte < 0x20 || byte == 0x7F) expected = "a z";
    // The expected glyph comes from TextToUtf8 itself, so this checks that the two functions
    // agree, not the glyph table.
    if (byte >= 0x80) expected = "a" + TextToUtf8(text.substr(1, 1), TextEncoding::kCp437) + "z";
    EXPECT_EQ(ModuleText(text.data(), text.size(), false, TextEncoding::kCp437), expected)
        << std::hex << byte;
  }
}

TEST(SongInfoTexts, ModuleTextInUtf8) {
  struct Case {
    std::string text;
    bool keepLines;
    TextEncoding encoding;
    std::string shown;
  };
  // Text that is already valid UTF-8 stays as it is, whatever encoding is passed. Some literals
  // are split because a hex escape would otherwise swallow the following "e" or "1". In Latin-1,
  // 0x9B is a control character and becomes a blank.
  const Case cases[] = {
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       false, TextEncoding::kCp437,
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"RED\x84\x94\x81  ", false, TextEncoding::kCp437, "RED\xC3\xA4\xC3\xB6\xC3\xBC"},
      {"Caf\xE9", false, TextEncoding::kLatin1, "Caf\xC3\xA9"},
      {"\x1B[1m\x9B"
       "1m\xE9",
       false, TextEncoding::kLatin1, " [1m 1m\xC3\xA9"},
      {"\xC9\xCD\xBB\r\xC8\xCD\xBC\r\n", true, TextEncoding::kCp437,
       "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n\xE2\x95\x9A\xE2\x95\x90\xE2\x95\x9D\n"},
      {std::string("cut\0\xFF", 5), false, TextEncoding::kCp437, "cut"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ModuleText(c.text.data(), c.text.size(), c.keepLines, c.encoding), c.shown) << c.text;
}

TEST(SongInfoTexts, StatusLine) {
  EXPECT_EQ(FormatStatus({3, 12, 17, 425, 1900, false}), "Position 3/12  Row 17  0:42.5 / 3:10.0");
  EXPECT_EQ(FormatStatus({0, 1, 0, 0, -1, true}), "Position 0/1  Row 0  0:00.0 / ?:??  paused");
  // A negative row leaves the row field out.
  EXPECT_EQ(FormatStatus({2, 4, -1, 10, 20, false}), "Position 2/4  0:01.0 / 0:02.0");
}

// Names with a control character, a message with carriage returns, and a
// name exactly as long as the buffers the names are copied into.
class NamedSong : public QMODULE {
 public:
  NamedSong() : QMODULE(nullptr, nullptr) {
    formatName_ = "Test Tracker";
    numPatterns_ = 4;
    // Fills 299 bytes; the last keeps its zero from the member initializer and ends the string.
    std::memset(longName_, 'x', sizeof longName_ - 1);
  }
  const char* GetSongName() override { return "Title\x1b[31m"; }
  int GetNumSamples() override { return 2; }
  const char* GetSampleName(int index) override { return index == 0 ? "kick" : longName_; }
  int GetNumInstruments() override { return 1; }
  const char* GetInstrumentName(int) override { return "lead"; }
  int GetNumChannels() override { return 8; }
  int GetNumPositions() override { return 5; }
  // Returns the full length, 17, whatever the buffer size, so a call with length 0 just asks for
  // it. With a length of 17 or less, strncpy writes no terminating NUL.
  int GetMessage(char* destination, int length) override {
    static const char message[] = "line one\rline two";
    if (length) std::strncpy(destination, message, static_cast<size_t>(length));
    return static_cast<int>(sizeof message - 1);
  }

 private:
  char longName_[300] = {};
};

std::string Printed(QMODULE& song, const SongPlace& place, int duration, bool verbose) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  PrintSongInfo(out, song, place, duration, verbose);
  // The stream must be closed before text and size are read, as they are only up to date after a
  // flush or close. The buffer is then ours to free.
  std::fclose(out);
  std::string printed(text, size);
  std::free(text);
  return printed;
}

TEST(SongInfo, SummaryAndVerboseListing) {
  NamedSong song;
  std::string summary =
      Printed(song, {"dir/song.mod", "MOD", 2, 3, TextEncoding::kCp437}, 1234, false);
  EXPECT_EQ(summary,
            "\nFile:        dir/song.mod (2 of 3)\n"
            "Format:      MOD (Test Tracker)\n"
            "Title:       Title [31m\n"
            "Channels:    8\n"
            "Positions:   5\n"
            "Patterns:    4\n"
            "Instruments: 1\n"
            "Samples:     2\n"
            "Duration:    2:03.4\n");
  // A module that is alone gets no "(1 of 1)" after its path.
  EXPECT_EQ(
      Printed(song, {"song.mod", "MOD", 1, 1, TextEncoding::kCp437}, -1, false).find("(1 of 1)"),
      std::string::npos);

  std::string verbose = Printed(song, {"song.mod", "MOD", 1, 1, TextEncoding::kCp437}, -1, true);
  // The listing numbers samples from 1 and cuts the 299-letter name to 256.
  EXPECT_NE(verbose.find("Samples:\n    1  kick\n    2  " + std::string(256, 'x') + "\n"),
            std::string::npos)
      << verbose;
  EXPECT_NE(verbose.find("Instruments:\n    1  lead\n"), std::string::npos) << verbose;
  EXPECT_NE(verbose.find("Message:\nline one\nline two\n"), std::string::npos) << verbose;
}

}  // namespace
