// XM replay cost: ticks per second of a 32-channel song where every channel
// has a note, an envelope, auto-vibrato and an effect on every row, against
// a driver that ignores the calls (the mixer's own cost is measured apart).
#include <benchmark/benchmark.h>

#include "formats/load_song.h"
#include "input/qinput_memory.h"
#include "mixer/qdriver.h"
#include "module/qmodule.h"
#include "tests/support/busy_songs.h"

namespace {

// Runs the replay code against a driver that does no audio work, so the time measured is that of
// QMODULE::Tick. BusySong builds the XM file in memory, XMFormat.Create loads it through a
// QINPUT_MEMORY stream, and the song then ticks with NullDriver taking its calls. The driver
// answers just enough to keep the replay going: rising sample and voice numbers, a fixed tempo,
// and voices that always count as active. It refuses empty samples with -1.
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

void BM_XmTick32Channels(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = BusyXm(1);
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
