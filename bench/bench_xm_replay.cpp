// XM replay cost: ticks per second of a 32-channel song where every channel
// has a note, an envelope, auto-vibrato and an effect on every row, against
// a driver that ignores the calls (the mixer's own cost is measured apart).
#include <benchmark/benchmark.h>

#include "formats/load_song.h"
#include "input/qinput_memory.h"
#include "mixer/qdriver.h"
#include "module/qmodule.h"
#include "tests/support/xm_builder.h"

namespace {

class NullDriver : public QDRIVER {
 public:
  void Init() override {}
  void Exit() override {}
  void PlayStart() override {}
  void PlayStop() override {}
  void Update() override {}
  int SampleLoad(QINPUT*, int length, int, int, unsigned) override {
    return length > 0 ? next_++ : -1;
  }
  void SampleUnload(int) override {}
  int GetTempo() override { return 125; }
  void SetTempo(int) override {}
  int AllocateVoice() override { return voice_++; }
  void ReleaseVoice(int) override {}
  void SetVoiceVolume(int, int) override {}
  void SetVoicePanning(int, int) override {}
  void SetVoiceFrequency(int, unsigned) override {}
  void SetVoiceFilter(int, int, int) override {}
  void StartVoice(int, int, unsigned, unsigned, unsigned, unsigned, unsigned, unsigned,
                  unsigned) override {}
  void StopVoice(int) override {}
  int IsVoiceActive(int) override { return 1; }
  void KeyOnVoice(int) override {}
  void KeyOffVoice(int) override {}

 private:
  int next_ = 0;
  int voice_ = 0;
};

std::vector<uint8_t> BusySong() {
  XmSongPlan plan;
  plan.channels = 32;
  plan.instruments[0].volumeEnvelope = {{{0, 64}, {10, 20}, {30, 50}, {60, 0}}, 7, 1, 2, 3};
  plan.instruments[0].panningEnvelope = {{{0, 0}, {20, 64}}, 5, 0, 0, 1};
  plan.instruments[0].vibratoDepth = 8;
  plan.instruments[0].vibratoRate = 20;
  const int effects[] = {4, 0, 1, 3, 6, 0xA, 7, XmEffect('R')};
  for (int row = 0; row < 64; row++)
    for (int c = 0; c < 32; c++)
      plan.patterns[0].notes.push_back({.row = row,
                                        .channel = c,
                                        .note = 30 + (row + c) % 50,
                                        .instrument = 1,
                                        .volume = 0x65,
                                        .effect = effects[(row + c) % 8],
                                        .parameter = 0x34});
  return BuildXm(plan).bytes;
}

void BM_XmTick32Channels(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = BusySong();
  NullDriver driver;
  QINPUT_MEMORY stream(bytes.data(), bytes.size());
  LoadedSong loaded = LoadSongInto(driver, stream);
  if (!loaded.song) {
    state.SkipWithError("no format took the song");
    return;
  }
  QMODULE& song = *loaded.song;
  song.Start();
  for (auto _ : state) song.Tick();
  state.counters["ticks"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XmTick32Channels);

}  // namespace
