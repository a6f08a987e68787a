// How far compressed IT sample bodies reach. A compressed body is a run of
// blocks, each a 16-bit byte count and that many bytes, and one block decodes
// to at most 8000h frames (4000h for 16-bit samples). A body holds what its
// blocks can decode to at the densest coding, one bit a frame, taken block by
// block from its data offset until the header's length is reached or the
// file ends; a count past the end of the file holds only the bytes there.
//
// Headers may point anywhere: many at one body, or into the blocks of
// another. Runs that meet at a block go on as one, so all bodies are measured
// in one forward pass over the file for each sample width, read in chunks:
// the work grows with the file, not with the headers times the file.
#pragma once

#include <cstdint>
#include <vector>

class QINPUT;

struct IT_COMPRESSED_CLAIM {
  uint32_t offset;  // where the first block's count is
  bool wide;        // 16-bit frames
  uint32_t frames;  // the header's length
};

struct IT_COMPRESSED_SPAN {
  uint32_t frames;       // at most the claim's
  uint64_t storedBytes;  // from the offset to the end of the last block taken
};

// The span of each claim, in the claims' order. Leaves the stream anywhere.
std::vector<IT_COMPRESSED_SPAN> ItCompressedSpans(QINPUT* in, long fileSize,
                                                  const std::vector<IT_COMPRESSED_CLAIM>& claims);
