#include "formats/it/it_compressed_spans.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "input/qinput.h"

namespace {

constexpr long kBlockFrames8 = 0x8000;
constexpr long kBlockFrames16 = 0x4000;
// A count and the most bytes it can name: the farthest one block goes.
constexpr long kLongestBlock = 2 + 0xFFFF;
constexpr long kChunkBytes = 1 << 16;

// Block counts, read a chunk at a time. Within a pass the positions rise,
// so the stream is read straight through; it moves only where a block skips
// past the chunk, or a byte back for a count across the chunk's end.
class BlockCounts {
 public:
  BlockCounts(QINPUT* in, long fileSize) : in_(in), fileSize_(fileSize), chunk_(kChunkBytes) {}

  // The count at `at`, where at + 2 <= fileSize.
  unsigned At(long at) {
    if (at < start_ || at + 2 > end_) Fill(at);
    const std::size_t i = static_cast<std::size_t>(at - start_);
    return chunk_[i] | static_cast<unsigned>(chunk_[i + 1]) << 8;
  }

 private:
  void Fill(long at) {
    const long count = std::min(kChunkBytes, fileSize_ - at);
    if (at != streamAt_) in_->Seek(static_cast<int>(at), 0);
    // Bytes the stream does not supply count as 0, as in a word read.
    std::fill(chunk_.begin(), chunk_.end(), uint8_t{0});
    in_->Read(chunk_.data(), static_cast<int>(count));
    start_ = at;
    end_ = at + count;
    streamAt_ = in_->Tell();
  }

  QINPUT* in_;
  long fileSize_;
  std::vector<uint8_t> chunk_;
  long start_ = 0;
  long end_ = 0;
  long streamAt_ = -1;
};

// A claim waiting in a run until the run's capacity reaches its target.
struct Waiting {
  int64_t target;
  std::size_t claim;
  bool operator>(const Waiting& other) const { return target > other.target; }
};

// The blocks from some position on, followed once for all the claims that
// have reached that position.
struct Run {
  int64_t capacity = 0;          // frames of the blocks taken so far
  std::vector<Waiting> waiting;  // a heap, the least target first
};

class Sweep {
 public:
  Sweep(QINPUT* in, long fileSize, const std::vector<IT_COMPRESSED_CLAIM>& claims)
      : counts_(in, fileSize),
        fileSize_(fileSize),
        claims_(claims),
        spans_(claims.size(), IT_COMPRESSED_SPAN{0, 0}),
        // Runs ahead lie within one block of the current position, never
        // past the end of the file: their slots cannot collide.
        slots_(static_cast<std::size_t>(std::min(kLongestBlock, fileSize + 1)), -1) {}

  // Follows the claims of one width from their offsets, position by
  // position.
  void Pass(bool wide) {
    blockFrames_ = wide ? kBlockFrames16 : kBlockFrames8;
    std::vector<std::size_t> order;
    for (std::size_t c = 0; c < claims_.size(); c++)
      if (claims_[c].wide == wide) order.push_back(c);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return claims_[a].offset < claims_[b].offset; });
    runs_.clear();
    std::size_t next = 0;
    std::size_t slot = 0;  // at's
    for (long at = 0;; at++, slot = slot + 1 == slots_.size() ? 0 : slot + 1) {
      if (live_ == 0) {
        if (next == order.size()) return;
        at = claims_[order[next]].offset;
        slot = static_cast<std::size_t>(at) % slots_.size();
      }
      for (; next < order.size() && claims_[order[next]].offset == at; next++) Join(slot, order[next]);
      if (slots_[slot] >= 0) Step(slot, at);
    }
  }

  std::vector<IT_COMPRESSED_SPAN> TakeSpans() { return std::move(spans_); }

 private:
  void Join(std::size_t slot, std::size_t claim) {
    const uint32_t wanted = claims_[claim].frames;
    if (wanted == 0) return;  // takes no block
    int& index = slots_[slot];
    if (index < 0) {
      index = static_cast<int>(runs_.size());
      runs_.emplace_back();
      live_++;
    }
    Run& run = runs_[static_cast<std::size_t>(index)];
    run.waiting.push_back({run.capacity + wanted, claim});
    std::push_heap(run.waiting.begin(), run.waiting.end(), std::greater<>());
  }

  // Takes the block at `at` for the run in its slot and moves the run past
  // it.
  void Step(std::size_t slot, long at) {
    const int index = slots_[slot];
    slots_[slot] = -1;
    Run& run = runs_[static_cast<std::size_t>(index)];
    if (at + 2 > fileSize_) {
      // The file ends: each claim keeps what it has.
      for (const Waiting& w : run.waiting) Finish(w, run.capacity - w.target + claims_[w.claim].frames, at);
      Retire(run);
      return;
    }
    const long held = std::min<long>(counts_.At(at), fileSize_ - at - 2);
    run.capacity += std::min(blockFrames_, held * 8);
    const long to = at + 2 + held;
    while (!run.waiting.empty() && run.waiting.front().target <= run.capacity) {
      Finish(run.waiting.front(), claims_[run.waiting.front().claim].frames, to);
      std::pop_heap(run.waiting.begin(), run.waiting.end(), std::greater<>());
      run.waiting.pop_back();
    }
    if (run.waiting.empty()) {
      Retire(run);
      return;
    }
    std::size_t ahead = slot + static_cast<std::size_t>(to - at);
    if (ahead >= slots_.size()) ahead -= slots_.size();
    int& there = slots_[ahead];
    if (there < 0) {
      there = index;
      return;
    }
    // Two runs met: from here on they are one.
    Merge(runs_[static_cast<std::size_t>(there)], run);
    live_--;
  }

  // The smaller run's claims move into the larger one, their targets
  // shifted to its capacity.
  static void Merge(Run& into, Run& from) {
    if (from.waiting.size() > into.waiting.size()) std::swap(into, from);
    const int64_t shift = into.capacity - from.capacity;
    for (Waiting w : from.waiting) {
      w.target += shift;
      into.waiting.push_back(w);
      std::push_heap(into.waiting.begin(), into.waiting.end(), std::greater<>());
    }
    std::vector<Waiting>().swap(from.waiting);
  }

  void Retire(Run& run) {
    std::vector<Waiting>().swap(run.waiting);
    live_--;
  }

  void Finish(const Waiting& w, int64_t frames, long end) {
    spans_[w.claim] = {static_cast<uint32_t>(frames), static_cast<uint64_t>(end - claims_[w.claim].offset)};
  }

  BlockCounts counts_;
  long fileSize_;
  const std::vector<IT_COMPRESSED_CLAIM>& claims_;
  std::vector<IT_COMPRESSED_SPAN> spans_;
  std::vector<int> slots_;  // the run at each position ahead, or -1
  std::vector<Run> runs_;
  long live_ = 0;  // runs in the slots
  long blockFrames_ = 0;
};

}  // namespace

std::vector<IT_COMPRESSED_SPAN> ItCompressedSpans(QINPUT* in, long fileSize,
                                                  const std::vector<IT_COMPRESSED_CLAIM>& claims) {
  if (claims.empty()) return {};
  Sweep sweep(in, fileSize, claims);
  sweep.Pass(false);
  sweep.Pass(true);
  return sweep.TakeSpans();
}
