#include "mixer/sample_reader.h"

#include <algorithm>
#include <cstring>

#include "input/qinput.h"
#include "mixer/flags.h"

namespace {

constexpr uint32_t kChunkSamples = 1024;

// The two decoders differ only in these numbers.
struct Compressed16 {
  using Sample = int16_t;
  static constexpr unsigned kMaxWidth = 17;    // start width; above it a code is not a value
  static constexpr unsigned kChangeBits = 4;   // bits of the new width after a short escape
  static constexpr uint32_t kMask = 0xFFFF;
  static constexpr uint32_t kHalfWindow = 8;   // width-change window of the middle widths
  static constexpr unsigned kSignedUpTo = 15;  // widths whose values are sign-extended
  static constexpr uint16_t kBlockSamples = 0x4000;
};

struct Compressed8 {
  using Sample = int8_t;
  static constexpr unsigned kMaxWidth = 9;
  static constexpr unsigned kChangeBits = 3;
  static constexpr uint32_t kMask = 0xFF;
  static constexpr uint32_t kHalfWindow = 4;
  static constexpr unsigned kSignedUpTo = 7;
  static constexpr uint16_t kBlockSamples = 0x8000;
};

// LSB-first bit source over the stream. A byte is fetched only when a bit of
// it is needed, so the stream ends up exactly after the last byte touched.
struct BitCursor {
  QINPUT* stream;
  uint64_t bits;   // unread bits, next one in bit 0
  unsigned count;  // how many of them

  uint32_t Take(unsigned k) {
    while (count < k) {
      bits |= static_cast<uint64_t>(stream->GetByte() & 0xFF) << count;
      count += 8;
    }
    const uint32_t result = static_cast<uint32_t>(bits & ((uint64_t{1} << k) - 1));
    bits >>= k;
    count -= k;
    return result;
  }

  // Consumes k bits (k may be up to 255) whose value nobody uses.
  void Skip(unsigned k) {
    if (k <= count) {
      bits >>= k;
      count -= k;
      return;
    }
    k -= count;
    bits = 0;
    count = 0;
    // Past the end every byte is the same and the position no longer moves,
    // so unused bits there need not be fetched one call at a time.
    if (stream->Eof()) return;
    for (; k >= 8; k -= 8) stream->GetByte();
    if (k > 0) {
      bits = static_cast<uint64_t>(stream->GetByte() & 0xFF) >> k;
      count = 8 - k;
    }
  }
};

uint32_t SignExtend(uint32_t value, unsigned width) {
  const unsigned shift = 32 - width;
  return static_cast<uint32_t>(static_cast<int32_t>(value << shift) >> shift);
}

template <typename T>
void WriteGuards(T* sample, uint32_t length, uint32_t loopStart, uint32_t loopEnd,
                 unsigned flags) {
  bool looped = (flags & SF_LOOP) != 0;
  if (looped) {
    loopEnd = std::min(loopEnd, length);
    if (loopStart >= loopEnd) looped = false;
  }
  if (!looped) {
    for (uint32_t j = 0; j < kGuardSamples; j++) sample[length + j] = 0;
  } else if (flags & SF_BIDI) {
    // A loop ending within 16 samples of the start mirrors sample 0 beyond that.
    for (uint32_t j = 0; j < kGuardSamples; j++) {
      const uint32_t source = loopEnd > j ? loopEnd - 1 - j : 0;
      sample[loopEnd + j] = sample[source];
    }
  } else {
    // In increasing order on purpose: a loop shorter than the guard copies
    // what it has just written, so the loop keeps repeating.
    for (uint32_t j = 0; j < kGuardSamples; j++) sample[loopEnd + j] = sample[loopStart + j];
  }
}

// The decoder state lives in the reader between chunks; this works on local
// copies of it for one run of samples inside a block.
template <typename T>
void DecodeRun(SAMPLE_READER& reader, typename T::Sample* out, uint32_t n,
               uint32_t& sum1, uint32_t& sum2) {
  BitCursor cursor{reader.stream, reader.bitBuffer, reader.bitsLeft};
  unsigned width = reader.bitWidth;
  const bool secondOrder = (reader.inputFlags & SF_IT215) != 0;
  uint32_t i = 0;
  while (i < n) {
    if (width > T::kMaxWidth) {
      // Not a valid width: the position advances without a new value. The
      // sample repeats the previous one rather than keeping stale data.
      cursor.Skip(width);
      out[i++] = static_cast<typename T::Sample>(sum1);
      continue;
    }
    uint32_t v = cursor.Take(width);
    if (width <= 6) {
      // width 0 only comes from corrupt data: it reads nothing and yields 0.
      if (width != 0 && v == (1u << (width - 1))) {
        const unsigned next = cursor.Take(T::kChangeBits) + 1;
        width = next >= width ? next + 1 : next;
        continue;
      }
      if (width != 0) v = SignExtend(v, width);
    } else if (width < T::kMaxWidth) {
      const uint32_t lo = (T::kMask >> (T::kMaxWidth - width)) - T::kHalfWindow;
      if (v > lo && v <= lo + 2 * T::kHalfWindow) {
        const unsigned d = v - lo;
        width = d < width ? d : d + 1;
        continue;
      }
      if (width <= T::kSignedUpTo) v = SignExtend(v, width);
    } else if (v > T::kMask) {
      // The width is a byte: the 8-bit code 1FFh asks for 256 and gets 0.
      width = (v + 1) & 0xFF;
      continue;
    }
    v &= T::kMask;
    if (secondOrder) {
      sum2 = (sum2 + v) & T::kMask;
      v = sum2;
    }
    sum1 = (sum1 + v) & T::kMask;
    out[i++] = static_cast<typename T::Sample>(sum1);
  }
  reader.bitBuffer = static_cast<uint16_t>(cursor.bits);
  reader.bitsLeft = static_cast<uint16_t>(cursor.count);
  reader.bitWidth = static_cast<uint8_t>(width);
}

template <typename T>
void Decode(SAMPLE_READER& reader, typename T::Sample* out, uint32_t n) {
  while (n > 0) {
    if (reader.blockSamplesLeft == 0) {
      // The block's byte count is not needed: decoding stops after the
      // block's samples and drops the rest of the last byte.
      reader.stream->ReadWord();
      reader.blockSamplesLeft = T::kBlockSamples;
      reader.bitWidth = T::kMaxWidth;
      reader.sums8[0] = reader.sums8[1] = 0;
      reader.sums16[0] = reader.sums16[1] = 0;
      reader.bitBuffer = 0;
      reader.bitsLeft = 0;
    }
    const uint32_t run = std::min<uint32_t>(n, reader.blockSamplesLeft);
    if constexpr (T::kMaxWidth == Compressed16::kMaxWidth) {
      uint32_t sum1 = reader.sums16[0], sum2 = reader.sums16[1];
      DecodeRun<T>(reader, out, run, sum1, sum2);
      reader.sums16[0] = static_cast<uint16_t>(sum1);
      reader.sums16[1] = static_cast<uint16_t>(sum2);
    } else {
      uint32_t sum1 = reader.sums8[0], sum2 = reader.sums8[1];
      DecodeRun<T>(reader, out, run, sum1, sum2);
      reader.sums8[0] = static_cast<uint8_t>(sum1);
      reader.sums8[1] = static_cast<uint8_t>(sum2);
    }
    reader.blockSamplesLeft = static_cast<uint16_t>(reader.blockSamplesLeft - run);
    out += run;
    n -= run;
  }
}

// Stored 8-bit samples need no detour through 16 bits: the delta sum of
// x * 256 in 16 bits is the 8-bit sum times 256, and flipping the top bit
// of the word flips the top bit of its byte.
void ConvertStoredBytes(SAMPLE_READER& reader, uint8_t* out, uint32_t length, unsigned flags) {
  uint8_t sum = static_cast<uint8_t>(static_cast<uint16_t>(reader.deltaAccumulator) >> 8);
  for (uint32_t done = 0; done < length;) {
    const uint32_t c = std::min(length - done, kChunkSamples);
    uint8_t* bytes = out + done;
    // Bytes a file stream cannot supply stay zero rather than stale, as a
    // memory stream's do; once at the end, nothing more is fetched.
    std::memset(bytes, 0, c);
    if (!reader.stream->Eof()) reader.stream->Read(bytes, static_cast<int>(c));
    if (flags & SF_DELTA) {
      for (uint32_t i = 0; i < c; i++) bytes[i] = sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    if (!(flags & SF_SIGNED)) {
      for (uint32_t i = 0; i < c; i++) bytes[i] ^= 0x80;
    }
    done += c;
  }
  reader.deltaAccumulator = static_cast<int16_t>(sum << 8);
}

}  // namespace

void SAMPLE_READER::Convert(QINPUT* source, void* destination, uint32_t length, unsigned flags) {
  stream = source;
  inputFlags = static_cast<uint16_t>(flags);
  outputFlags = static_cast<uint16_t>(flags | SF_SIGNED);
  deltaAccumulator = 0;
  blockSamplesLeft = 0;

  const bool wide = (flags & SF_16BIT) != 0;
  const bool compressed = (flags & SF_COMPRESSED) != 0;
  if (!wide && !compressed) {
    ConvertStoredBytes(*this, static_cast<uint8_t*>(destination), length, flags);
    return;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(buffer);
  auto* words = reinterpret_cast<uint16_t*>(buffer);
  uint32_t done = 0;
  while (done < length) {
    const uint32_t c = std::min(length - done, kChunkSamples);
    if (compressed) {
      if (wide) Decode<Compressed16>(*this, buffer, c);
      else Decode<Compressed8>(*this, reinterpret_cast<int8_t*>(bytes), c);
    } else {
      // Zeroed first, as the bytes are (see ConvertStoredBytes).
      std::memset(buffer, 0, 2 * static_cast<size_t>(c));
      if (!stream->Eof()) stream->ReadWords(words, static_cast<int>(c));
    }
    if (!wide) {
      for (uint32_t i = c; i-- > 0;) words[i] = static_cast<uint16_t>(bytes[i] << 8);
    }
    if (flags & SF_DELTA) {
      uint16_t sum = static_cast<uint16_t>(deltaAccumulator);
      for (uint32_t i = 0; i < c; i++) words[i] = sum = static_cast<uint16_t>(sum + words[i]);
      deltaAccumulator = static_cast<int16_t>(sum);
    }
    if (!(flags & SF_SIGNED)) {
      for (uint32_t i = 0; i < c; i++) words[i] ^= 0x8000;
    }
    if (wide) {
      std::memcpy(static_cast<int16_t*>(destination) + done, buffer, 2 * c);
    } else {
      auto* out = static_cast<uint8_t*>(destination) + done;
      for (uint32_t i = 0; i < c; i++) out[i] = static_cast<uint8_t>(words[i] >> 8);
    }
    done += c;
  }
}

void WriteGuardSamples(void* data, uint32_t length, uint32_t loopStart, uint32_t loopEnd,
                       unsigned flags) {
  if (flags & SF_16BIT) {
    WriteGuards(static_cast<int16_t*>(data), length, loopStart, loopEnd, flags);
  } else {
    WriteGuards(static_cast<int8_t*>(data), length, loopStart, loopEnd, flags);
  }
}
