#include "formats/it/it_compressed_spans.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

#include "input/qinput.h"

namespace {

constexpr long kBlockFrames8 = 0x8000;
constexpr long kBlockFrames16 = 0x4000;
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
        spans_(claims.size(), IT_COMPRESSED_SPAN{0, 0}) {}

  // Follows the claims of one width from their offsets, going from block to
  // block: the next position is always the nearest block a run reaches or
  // the next claim's offset, whichever comes first.
  void Pass(bool wide) {
    blockFrames_ = wide ? kBlockFrames16 : kBlockFrames8;
    std::vector<std::size_t> order;
    for (std::size_t c = 0; c < claims_.size(); c++)
      if (claims_[c].wide == wide) order.push_back(c);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return claims_[a].offset < claims_[b].offset; });
    runs_.clear();
    std::size_t next = 0;
    while (next < order.size() || !ahead_.empty()) {
      long at = ahead_.empty() ? long{claims_[order[next]].offset} : ahead_.top().first;
      if (next < order.size()) at = std::min<long>(at, claims_[order[next]].offset);
      // Runs that reach the same block go on as one.
      int index = -1;
      while (!ahead_.empty() && ahead_.top().first == at) {
        const int other = ahead_.top().second;
        ahead_.pop();
        if (index < 0)
          index = other;
        else
          Merge(runs_[static_cast<std::size_t>(index)], runs_[static_cast<std::size_t>(other)]);
      }
      for (; next < order.size() && claims_[order[next]].offset == at; next++)
        Join(index, order[next]);
      if (index >= 0) Step(index, at);
    }
  }

  std::vector<IT_COMPRESSED_SPAN> TakeSpans() { return std::move(spans_); }

 private:
  void Join(int& index, std::size_t claim) {
    const uint32_t wanted = claims_[claim].frames;
    if (wanted == 0) return;  // takes no block
    if (index < 0) {
      index = static_cast<int>(runs_.size());
      runs_.emplace_back();
    }
    Run& run = runs_[static_cast<std::size_t>(index)];
    run.waiting.push_back({run.capacity + wanted, claim});
    std::push_heap(run.waiting.begin(), run.waiting.end(), std::greater<>());
  }

  // Takes the block at `at` for the run and moves the run past it.
  void Step(int index, long at) {
    Run& run = runs_[static_cast<std::size_t>(index)];
    if (at + 2 > fileSize_) {
      // The file ends: each claim keeps what it has.
      for (const Waiting& w : run.waiting)
        Finish(w, run.capacity - w.target + claims_[w.claim].frames, at);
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
    ahead_.push({to, index});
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

  static void Retire(Run& run) { std::vector<Waiting>().swap(run.waiting); }

  void Finish(const Waiting& w, int64_t frames, long end) {
    spans_[w.claim] = {static_cast<uint32_t>(frames),
                       static_cast<uint64_t>(end - claims_[w.claim].offset)};
  }

  using Arrival = std::pair<long, int>;  // a block's position, the run reaching it

  BlockCounts counts_;
  long fileSize_;
  const std::vector<IT_COMPRESSED_CLAIM>& claims_;
  std::vector<IT_COMPRESSED_SPAN> spans_;
  std::vector<Run> runs_;
  // The runs under way by the next block each reaches, nearest first.
  std::priority_queue<Arrival, std::vector<Arrival>, std::greater<>> ahead_;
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
