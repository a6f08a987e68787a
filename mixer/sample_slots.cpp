#include <cstdlib>
#include <cstring>

#include "mixer/flags.h"
#include "mixer/mix_kernel.h"
#include "mixer/qdriver_mixer.h"

int QDRIVER_MIXER::SampleLoad(QINPUT* stream, int length, int loopStart, int loopEnd,
                              unsigned flags) {
  if (length <= 0) return -1;
  int slot = 0;
  while (slot < kSampleSlots && samples_[slot].data) slot++;
  if (slot == kSampleSlots) return -1;

  const bool is16Bit = (flags & SF_16BIT) != 0;
  const size_t frames = static_cast<size_t>(length);
  const size_t bytes = is16Bit ? frames * 2 + 2 * kGuardSamples : frames + kGuardSamples;
  // Every byte of the samples and guards is written below; the padding the
  // vector kernels read beyond them is zeroed.
  void* data = std::malloc(bytes + kSlotPaddingBytes);
  if (!data) return -1;
  std::memset(static_cast<uint8_t*>(data) + bytes, 0, kSlotPaddingBytes);

  reader_.Convert(stream, data, static_cast<uint32_t>(length), flags);
  // Negative loop points from a file are huge unsigned values: the loop end
  // is then limited to the length and the start makes the loop empty.
  WriteGuardSamples(data, static_cast<uint32_t>(length), static_cast<uint32_t>(loopStart),
                    static_cast<uint32_t>(loopEnd), flags);
  samples_[slot] = SAMPLE_SLOT{data, static_cast<uint32_t>(length), is16Bit};
  return slot;
}

void QDRIVER_MIXER::SampleUnload(int handle) {
  if (handle < 0 || handle >= kSampleSlots) return;
  std::free(samples_[handle].data);
  samples_[handle] = SAMPLE_SLOT{nullptr, 0, false};
}
