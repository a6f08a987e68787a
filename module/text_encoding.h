// The texts of a module (title, names, message) in UTF-8. Trackers stored
// them in the code page of their system, while newer editors write UTF-8:
// a text that is valid UTF-8 throughout is taken as it is, any other is
// read byte by byte in its format's code page.
#pragma once

#include <string>
#include <string_view>

enum class TextEncoding {
  kCp437,   // DOS trackers' texts (MOD, S3M, IT)
  kLatin1,  // ISO 8859-1 (XM, from FastTracker 2 and its Windows successors)
};

// The Unicode code points of bytes 0x80..0xFF in code page 437.
extern const char32_t kCp437Glyphs[128];

bool IsValidUtf8(std::string_view text);

// `text` in UTF-8. Bytes below 0x80 stay as they are, control characters
// included, for the caller's cleaning; C1 control characters (U+0080 to
// U+009F, Latin-1's 0x80..0x9F), which some terminals obey, become blanks.
std::string TextToUtf8(std::string_view text, TextEncoding encoding);
