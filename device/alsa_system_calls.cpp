// libasound behind the driver's seam; built only when ALSA was found.
#include <alsa/asoundlib.h>

#include <new>

#include "device/alsa_calls.h"

namespace {

// ALSA's own diagnostics would repeat on stderr what the driver reports in
// its one "Error:" line.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

class SYSTEM_ALSA_CALLS : public ALSA_CALLS {
 public:
  ~SYSTEM_ALSA_CALLS() override { Close(); }

  int Open(const char* name) override {
    snd_lib_error_set_handler(Quiet);
    return snd_pcm_open(&pcm_, name, SND_PCM_STREAM_PLAYBACK, 0);
  }

  int Configure(const ALSA_REQUEST& request, ALSA_GRANT* grant,
                const char** failedStep) override {
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    int error;
    auto failed = [&](const char* step, int result) {
      error = result;
      if (result < 0) *failedStep = step;
      return result < 0;
    };
    unsigned rate = request.rate;
    if (failed("hardware parameters", snd_pcm_hw_params_any(pcm_, hw)) ||
        failed("access", snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) ||
        failed("sample format",
               snd_pcm_hw_params_set_format(
                   pcm_, hw, request.sixteenBit ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8)) ||
        failed("channels", snd_pcm_hw_params_set_channels(pcm_, hw, request.channels)) ||
        failed("rate", snd_pcm_hw_params_set_rate_near(pcm_, hw, &rate, nullptr)))
      return error;
    // Wishes: a PCM that cannot come near them keeps its own buffering.
    unsigned bufferTime = request.bufferMicroseconds;
    snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &bufferTime, nullptr);
    unsigned periodTime = request.periodMicroseconds;
    snd_pcm_hw_params_set_period_time_near(pcm_, hw, &periodTime, nullptr);
    if (failed("hardware parameters", snd_pcm_hw_params(pcm_, hw))) return error;

    snd_pcm_uframes_t period = 0, buffer = 0;
    snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    grant->rate = rate;
    grant->periodFrames = period;
    grant->bufferFrames = buffer;
    grant->canPause = snd_pcm_hw_params_can_pause(hw) == 1;

    // Start once the buffer is full, so playing never begins on the edge of
    // an underrun.
    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    if (failed("software parameters", snd_pcm_sw_params_current(pcm_, sw)) ||
        failed("software parameters", snd_pcm_sw_params_set_start_threshold(pcm_, sw, buffer)) ||
        failed("software parameters", snd_pcm_sw_params_set_avail_min(pcm_, sw, period)) ||
        failed("software parameters", snd_pcm_sw_params(pcm_, sw)))
      return error;
    return 0;
  }

  long Write(const void* data, unsigned long frames) override {
    return snd_pcm_writei(pcm_, data, frames);
  }
  int Recover(int error) override { return snd_pcm_recover(pcm_, error, 1); }
  int Pause(bool paused) override { return snd_pcm_pause(pcm_, paused ? 1 : 0); }
  int Drop() override { return snd_pcm_drop(pcm_); }
  int Prepare() override { return snd_pcm_prepare(pcm_); }
  int Drain() override { return snd_pcm_drain(pcm_); }
  int Close() override {
    if (!pcm_) return 0;
    int result = snd_pcm_close(pcm_);
    pcm_ = nullptr;
    return result;
  }
  const char* Describe(int error) override { return snd_strerror(error); }

 private:
  snd_pcm_t* pcm_ = nullptr;
};

}  // namespace

std::unique_ptr<ALSA_CALLS> NewSystemAlsaCalls() {
  return std::unique_ptr<ALSA_CALLS>(new (std::nothrow) SYSTEM_ALSA_CALLS());
}

bool AlsaBuiltIn() { return true; }
