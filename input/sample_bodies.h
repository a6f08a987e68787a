// SAMPLE_BODIES: keeps the memory a song's sample bodies take bounded by what
// its file holds. Headers may point at stored bytes that other headers use
// too. A header that describes the same body as an earlier one (same place,
// length, loop and flags) shares that one's converted copy. Other bodies over
// shared bytes get copies of their own, since their loops and guard samples
// differ, but the converted data of a song stays within kBodyCopyFactor
// times what its distinct stored bytes decode to; a body past that is refused
// and its sample stays silent, as when the driver has no free slot.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint64_t kBodyCopyFactor = 4;

class SAMPLE_BODIES {
 public:
  struct Body {
    uint64_t offset;  // first stored byte in the stream
    uint64_t storedBytes;
    uint32_t length;  // frames
    uint32_t loopStart;
    uint32_t loopEnd;
    unsigned flags;
  };

  // The handle of an earlier loaded body equal to this one, or -1.
  int Shared(const Body& body) const;
  // True if the body, decoding to decodedBytes, fits the budget; it is then
  // counted.
  bool Admit(const Body& body, uint64_t decodedBytes);
  // Records the handle the driver gave an admitted body.
  void Loaded(const Body& body, int handle);

  // What the distinct stored bytes decode to, and what the admitted bodies
  // decode to all together.
  uint64_t DecodableBytes() const { return decodable_; }
  uint64_t DecodedBytes() const { return decoded_; }

 private:
  struct Range {
    uint64_t start, end;
  };
  struct LoadedBody {
    Body body;
    int handle;
  };
  // Merges the range into ranges_ and returns how many of its bytes were new.
  uint64_t Claim(Range range);

  std::vector<Range> ranges_;  // disjoint, sorted by start
  std::vector<LoadedBody> loaded_;
  uint64_t decodable_ = 0;
  uint64_t decoded_ = 0;
};
