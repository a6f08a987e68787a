/*
 * Decides which sample bodies may take converted memory. Shared finds only what Loaded has
 * recorded, while Admit charges a body against a budget that grows with newly covered stored
 * bytes.
 */
#include "input/sample_bodies.h"

#include <algorithm>

namespace {

bool SameBody(const SAMPLE_BODIES::Body& a, const SAMPLE_BODIES::Body& b) {
  return a.offset == b.offset && a.storedBytes == b.storedBytes && a.length == b.length &&
         a.loopStart == b.loopStart && a.loopEnd == b.loopEnd && a.flags == b.flags;
}

}  // namespace

int SAMPLE_BODIES::Shared(const Body& body) const {
  for (const LoadedBody& earlier : loaded_)
    if (SameBody(earlier.body, body)) return earlier.handle;
  return -1;
}

uint64_t SAMPLE_BODIES::Claim(Range range) {
  uint64_t covered = 0;
  std::vector<Range> kept;
  for (const Range& other : ranges_) {
    // Ranges that merely touch merge too. Claiming 5 to 15 over a kept 0 to 10 gives 0 to 15 with
    // 10 covered, so 5 bytes are new.
    if (other.end < range.start || other.start > range.end) {
      kept.push_back(other);
      continue;
    }
    covered += other.end - other.start;
    range.start = std::min(range.start, other.start);
    range.end = std::max(range.end, other.end);
  }
  kept.push_back(range);
  std::sort(kept.begin(), kept.end(),
            [](const Range& a, const Range& b) { return a.start < b.start; });
  ranges_ = std::move(kept);
  return range.end - range.start - covered;
}

bool SAMPLE_BODIES::Admit(const Body& body, uint64_t decodedBytes) {
  // Claim changes ranges_ before the budget is known, so a refusal restores this copy.
  const std::vector<Range> before = ranges_;
  const uint64_t fresh = Claim({body.offset, body.offset + body.storedBytes});
  // Each new stored byte adds its share of the body's decoded size.
  const uint64_t decodable =
      decodable_ + (body.storedBytes ? decodedBytes * fresh / body.storedBytes : decodedBytes);
  // If 100 stored bytes decode to 200, the limit is 800: four differing bodies over them fit, and
  // a fifth is refused.
  if (decoded_ + decodedBytes > kBodyCopyFactor * decodable) {
    ranges_ = before;
    return false;
  }
  decodable_ = decodable;
  decoded_ += decodedBytes;
  return true;
}

void SAMPLE_BODIES::Loaded(const Body& body, int handle) {
  // A negative handle is not recorded, so no later body shares it.
  if (handle >= 0) loaded_.push_back({body, handle});
}
