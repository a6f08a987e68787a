// Writes the fuzzers' seed corpora: the generated songs of every format's
// robustness cases, one folder per format (DIR/mod, DIR/s3m, ...).
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/robustness/format_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 1;
  }
  for (const RobustnessFormat& format : RobustnessFormats()) {
    std::string folder = format.name;
    // tolower is undefined for a negative char, hence the cast; "MOD" becomes "mod", which names
    // both the folder and the file extension.
    for (char& c : folder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / folder;
    // A folder that is already there is no error, so a second run overwrites songs of the same
    // name and leaves other files alone.
    std::filesystem::create_directories(dir);
    for (const GeneratedSong& song : format.songs()) {
      const std::string path = (dir / (song.name + "." + folder)).string();
      std::FILE* file = std::fopen(path.c_str(), "wb");
      // An empty song passes, since 0 bytes written equals its size.
      if (!file ||
          std::fwrite(song.bytes.data(), 1, song.bytes.size(), file) != song.bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
      std::fclose(file);
    }
  }
  return 0;
}
