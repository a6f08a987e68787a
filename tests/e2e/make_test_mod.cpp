// Writes a small four-channel "M.K." module for the end-to-end tests: one
// looped square-wave sample started on two channels in the first row of a
// single 64-row pattern, so the song sounds for its whole length and ends.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& out, unsigned value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void PutText(std::vector<uint8_t>& out, const char* text, size_t size) {
  for (size_t i = 0; i < size; ++i) out.push_back(*text ? static_cast<uint8_t>(*text++) : 0);
}

void PutCell(std::vector<uint8_t>& out, unsigned sample, unsigned period) {
  out.push_back(static_cast<uint8_t>((sample & 0x10) | (period >> 8)));
  out.push_back(static_cast<uint8_t>(period));
  out.push_back(static_cast<uint8_t>((sample & 0x0F) << 4));
  out.push_back(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.mod\n", argv[0]);
    return 2;
  }
  constexpr unsigned kSampleWords = 32;
  std::vector<uint8_t> mod;
  PutText(mod, "tarvex test song", 20);
  for (int sample = 1; sample <= 31; ++sample) {
    PutText(mod, sample == 1 ? "square" : "", 22);
    bool used = sample == 1;
    Put16(mod, used ? kSampleWords : 0);  // length in words
    mod.push_back(0);                     // finetune
    mod.push_back(used ? 64 : 0);         // volume
    Put16(mod, 0);                        // loop start
    Put16(mod, used ? kSampleWords : 1);  // loop length: the whole sample
  }
  mod.push_back(1);    // song length
  mod.push_back(127);  // restart position
  PutText(mod, "", 128);  // order table: pattern 0
  PutText(mod, "M.K.", 4);
  for (int row = 0; row < 64; ++row) {
    PutCell(mod, row == 0 ? 1 : 0, row == 0 ? 428 : 0);
    PutCell(mod, row == 0 ? 1 : 0, row == 0 ? 320 : 0);
    PutCell(mod, 0, 0);
    PutCell(mod, 0, 0);
  }
  for (unsigned i = 0; i < kSampleWords * 2; ++i) mod.push_back(i < kSampleWords ? 60 : 196);

  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  bool written = std::fwrite(mod.data(), 1, mod.size(), out) == mod.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
