// libasound behind the driver's seam; built only when ALSA's headers were
// found. The library itself is opened when the first PCM is, so runs that
// never play through ALSA do not load it.
#include <alsa/asoundlib.h>

#include <alloca.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "device/alsa_calls.h"
#include "device/shared_library.h"

namespace {

// ALSA's own diagnostics would repeat on stderr what the driver reports in
// its one "Error:" line.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// The libasound functions the driver calls, each named as in ALSA.
struct ALSA_FUNCTIONS {
  // Taking the type from ALSA's header lets the compiler check each call made through the table,
  // and decltype never evaluates its operand, so nothing here needs libasound at link time.
  decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler;
  decltype(&::snd_strerror) snd_strerror;
  decltype(&::snd_pcm_open) snd_pcm_open;
  decltype(&::snd_pcm_close) snd_pcm_close;
  decltype(&::snd_pcm_writei) snd_pcm_writei;
  decltype(&::snd_pcm_recover) snd_pcm_recover;
  decltype(&::snd_pcm_pause) snd_pcm_pause;
  decltype(&::snd_pcm_drop) snd_pcm_drop;
  decltype(&::snd_pcm_prepare) snd_pcm_prepare;
  decltype(&::snd_pcm_drain) snd_pcm_drain;
  decltype(&::snd_pcm_hw_params_sizeof) snd_pcm_hw_params_sizeof;
  decltype(&::snd_pcm_hw_params_any) snd_pcm_hw_params_any;
  decltype(&::snd_pcm_hw_params_set_access) snd_pcm_hw_params_set_access;
  decltype(&::snd_pcm_hw_params_set_format) snd_pcm_hw_params_set_format;
  decltype(&::snd_pcm_hw_params_set_channels) snd_pcm_hw_params_set_channels;
  decltype(&::snd_pcm_hw_params_set_rate_near) snd_pcm_hw_params_set_rate_near;
  decltype(&::snd_pcm_hw_params_set_buffer_time_near) snd_pcm_hw_params_set_buffer_time_near;
  decltype(&::snd_pcm_hw_params_set_period_time_near) snd_pcm_hw_params_set_period_time_near;
  decltype(&::snd_pcm_hw_params) snd_pcm_hw_params;
  decltype(&::snd_pcm_hw_params_get_period_size) snd_pcm_hw_params_get_period_size;
  decltype(&::snd_pcm_hw_params_get_buffer_size) snd_pcm_hw_params_get_buffer_size;
  decltype(&::snd_pcm_hw_params_can_pause) snd_pcm_hw_params_can_pause;
  decltype(&::snd_pcm_sw_params_sizeof) snd_pcm_sw_params_sizeof;
  decltype(&::snd_pcm_sw_params_current) snd_pcm_sw_params_current;
  decltype(&::snd_pcm_sw_params_set_start_threshold) snd_pcm_sw_params_set_start_threshold;
  decltype(&::snd_pcm_sw_params_set_avail_min) snd_pcm_sw_params_set_avail_min;
  decltype(&::snd_pcm_sw_params) snd_pcm_sw_params;
};

// All of the table or nothing: on failure, *failure says why.
bool LoadAlsa(const char* file, ALSA_FUNCTIONS* alsa, std::string* failure) {
  // The pointers are used long after this local object is gone, so its destruction must leave the
  // library loaded. The compiler cannot match a name string to its field, so a new function needs
  // both to agree.
  SHARED_LIBRARY library(file);
  library.Resolve("snd_lib_error_set_handler", &alsa->snd_lib_error_set_handler);
  library.Resolve("snd_strerror", &alsa->snd_strerror);
  library.Resolve("snd_pcm_open", &alsa->snd_pcm_open);
  library.Resolve("snd_pcm_close", &alsa->snd_pcm_close);
  library.Resolve("snd_pcm_writei", &alsa->snd_pcm_writei);
  library.Resolve("snd_pcm_recover", &alsa->snd_pcm_recover);
  library.Resolve("snd_pcm_pause", &alsa->snd_pcm_pause);
  library.Resolve("snd_pcm_drop", &alsa->snd_pcm_drop);
  library.Resolve("snd_pcm_prepare", &alsa->snd_pcm_prepare);
  library.Resolve("snd_pcm_drain", &alsa->snd_pcm_drain);
  library.Resolve("snd_pcm_hw_params_sizeof", &alsa->snd_pcm_hw_params_sizeof);
  library.Resolve("snd_pcm_hw_params_any", &alsa->snd_pcm_hw_params_any);
  library.Resolve("snd_pcm_hw_params_set_access", &alsa->snd_pcm_hw_params_set_access);
  library.Resolve("snd_pcm_hw_params_set_format", &alsa->snd_pcm_hw_params_set_format);
  library.Resolve("snd_pcm_hw_params_set_channels", &alsa->snd_pcm_hw_params_set_channels);
  library.Resolve("snd_pcm_hw_params_set_rate_near", &alsa->snd_pcm_hw_params_set_rate_near);
  library.Resolve("snd_pcm_hw_params_set_buffer_time_near",
                  &alsa->snd_pcm_hw_params_set_buffer_time_near);
  library.Resolve("snd_pcm_hw_params_set_period_time_near",
                  &alsa->snd_pcm_hw_params_set_period_time_near);
  library.Resolve("snd_pcm_hw_params", &alsa->snd_pcm_hw_params);
  library.Resolve("snd_pcm_hw_params_get_period_size", &alsa->snd_pcm_hw_params_get_period_size);
  library.Resolve("snd_pcm_hw_params_get_buffer_size", &alsa->snd_pcm_hw_params_get_buffer_size);
  library.Resolve("snd_pcm_hw_params_can_pause", &alsa->snd_pcm_hw_params_can_pause);
  library.Resolve("snd_pcm_sw_params_sizeof", &alsa->snd_pcm_sw_params_sizeof);
  library.Resolve("snd_pcm_sw_params_current", &alsa->snd_pcm_sw_params_current);
  library.Resolve("snd_pcm_sw_params_set_start_threshold",
                  &alsa->snd_pcm_sw_params_set_start_threshold);
  library.Resolve("snd_pcm_sw_params_set_avail_min", &alsa->snd_pcm_sw_params_set_avail_min);
  library.Resolve("snd_pcm_sw_params", &alsa->snd_pcm_sw_params);
  *failure = library.Failure();
  // Asked only after the last Resolve, so that the answer can cover every name above.
  return library.Loaded();
}

// One playback PCM and the function table it is driven through. Open has to succeed first, because
// it fills the table and sets the handle the other calls pass on. Close and Describe also work
// without it: Close returns at a null handle, Describe falls back to the load failure.
class SYSTEM_ALSA_CALLS : public ALSA_CALLS {
 public:
  // Only the pointer is kept, and it is read at Open, so the file name must live at least that
  // long.
  explicit SYSTEM_ALSA_CALLS(const char* library) : library_(library) {}
  // Harmless after an explicit Close, which leaves pcm_ null.
  ~SYSTEM_ALSA_CALLS() override { Close(); }

  int Open(const char* name) override {
    // A successful load is kept for later opens; after a failed one the next Open tries again.
    if (!loaded_) loaded_ = LoadAlsa(library_, &alsa_, &failure_);
    // The driver only tests for a negative result; the text comes from failure_, since Describe
    // ignores the number while nothing is loaded.
    if (!loaded_) return -ELIBACC;
    // Installed before the open, so that a failing open is already silent.
    alsa_.snd_lib_error_set_handler(Quiet);
    // Mode 0 opens the PCM for blocking writes, which is what lets Write pace the caller. The
    // handle is overwritten, so an open PCM has to be closed first.
    return alsa_.snd_pcm_open(&pcm_, name, SND_PCM_STREAM_PLAYBACK, 0);
  }

  // Settles the hardware side first, because the software thresholds are set from the period and
  // buffer sizes it yields. Returns 0 or the first negative ALSA result, with *failedStep naming
  // that step; on success *failedStep is untouched. The grant is already filled when a software
  // step fails.
  int Configure(const ALSA_REQUEST& request, ALSA_GRANT* grant,
                const char** failedStep) override {
    // The parameter blocks are as large as this libasound says.
    auto* hw = static_cast<snd_pcm_hw_params_t*>(alloca(alsa_.snd_pcm_hw_params_sizeof()));
    // alloca gives uninitialised memory, which lasts until Configure returns.
    std::memset(hw, 0, alsa_.snd_pcm_hw_params_sizeof());
    int error;
    // Keeps each result in error and is true for a negative one, so a chain of || stops at the
    // first failure with its code still at hand.
    auto failed = [&](const char* step, int result) {
      error = result;
      if (result < 0) *failedStep = step;
      return result < 0;
    };
    unsigned rate = request.rate;
    // The block must first hold everything the PCM can do; each setter then narrows it. Only the
    // rate may be answered with a near value: if 44100 is asked of a PCM that only runs at 48000,
    // rate becomes 48000 and is passed on in the grant.
    if (failed("hardware parameters", alsa_.snd_pcm_hw_params_any(pcm_, hw)) ||
        failed("access",
               alsa_.snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) ||
        failed("sample format",
               alsa_.snd_pcm_hw_params_set_format(
                   pcm_, hw, request.sixteenBit ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8)) ||
        failed("channels", alsa_.snd_pcm_hw_params_set_channels(pcm_, hw, request.channels)) ||
        failed("rate", alsa_.snd_pcm_hw_params_set_rate_near(pcm_, hw, &rate, nullptr)))
      return error;
    // Wishes: a PCM that cannot come near them keeps its own buffering.
    unsigned bufferTime = request.bufferMicroseconds;
    // The buffer is narrowed before the period, so the total latency has first say. The driver's
    // default asks for 100000 and 25000 microseconds, which at 48000 Hz is 4800 and 1200 frames.
    alsa_.snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &bufferTime, nullptr);
    unsigned periodTime = request.periodMicroseconds;
    alsa_.snd_pcm_hw_params_set_period_time_near(pcm_, hw, &periodTime, nullptr);
    // Installs the chosen setup and leaves the PCM prepared, so the first Write needs no Prepare.
    if (failed("hardware parameters", alsa_.snd_pcm_hw_params(pcm_, hw))) return error;

    // The getters' results are not checked; a period left at 0 makes the driver's Init refuse the
    // grant.
    snd_pcm_uframes_t period = 0, buffer = 0;
    alsa_.snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
    alsa_.snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    grant->rate = rate;
    grant->periodFrames = period;
    grant->bufferFrames = buffer;
    // Any other answer counts as unable to pause, and the driver then drops the queue instead.
    grant->canPause = alsa_.snd_pcm_hw_params_can_pause(hw) == 1;

    // Start once the buffer is full, so playing never begins on the edge of
    // an underrun.
    auto* sw = static_cast<snd_pcm_sw_params_t*>(alloca(alsa_.snd_pcm_sw_params_sizeof()));
    std::memset(sw, 0, alsa_.snd_pcm_sw_params_sizeof());
    // Starts from the current settings, so that only the two thresholds change. With a buffer of
    // 4800 frames and a period of 1200, playing starts at the fourth full period written, and a
    // waiting writer is woken once 1200 frames are free.
    if (failed("software parameters", alsa_.snd_pcm_sw_params_current(pcm_, sw)) ||
        failed("software parameters",
               alsa_.snd_pcm_sw_params_set_start_threshold(pcm_, sw, buffer)) ||
        failed("software parameters", alsa_.snd_pcm_sw_params_set_avail_min(pcm_, sw, period)) ||
        failed("software parameters", alsa_.snd_pcm_sw_params(pcm_, sw)))
      return error;
    return 0;
  }

  // Counts frames, not bytes, and may take fewer than offered. A negative result such as -EPIPE,
  // an underrun, is meant for Recover.
  long Write(const void* data, unsigned long frames) override {
    return alsa_.snd_pcm_writei(pcm_, data, frames);
  }
  // Handles interrupted calls, underruns and suspends, and hands other errors back unchanged,
  // which the driver treats as final. The 1 keeps libasound from printing.
  int Recover(int error) override { return alsa_.snd_pcm_recover(pcm_, error, 1); }
  int Pause(bool paused) override { return alsa_.snd_pcm_pause(pcm_, paused ? 1 : 0); }
  // Discards what is queued and stops the PCM, so Prepare must follow before the next Write; Drain
  // instead waits until the queue has played.
  int Drop() override { return alsa_.snd_pcm_drop(pcm_); }
  int Prepare() override { return alsa_.snd_pcm_prepare(pcm_); }
  int Drain() override { return alsa_.snd_pcm_drain(pcm_); }
  int Close() override {
    if (!pcm_) return 0;
    int result = alsa_.snd_pcm_close(pcm_);
    // Cleared whatever the result, since the handle must not be used after snd_pcm_close.
    pcm_ = nullptr;
    return result;
  }
  // A library that could not be loaded is the reason for whatever failed.
  const char* Describe(int error) override {
    // The failure text belongs to this object and may change with the next Open.
    return loaded_ ? alsa_.snd_strerror(error) : failure_.c_str();
  }

 private:
  const char* library_;
  bool loaded_ = false;
  std::string failure_;
  // Null pointers until Open has loaded the library.
  ALSA_FUNCTIONS alsa_{};
  snd_pcm_t* pcm_ = nullptr;
};

}  // namespace

// Null only when out of memory: a missing library file shows up at Open, not here.
std::unique_ptr<ALSA_CALLS> NewSystemAlsaCalls(const char* library) {
  return std::unique_ptr<ALSA_CALLS>(new (std::nothrow) SYSTEM_ALSA_CALLS(library));
}

// TARVEX_ALSA_LIBRARY: the file name the build found (the library's SONAME).
std::unique_ptr<ALSA_CALLS> NewSystemAlsaCalls() { return NewSystemAlsaCalls(TARVEX_ALSA_LIBRARY); }

// Tells what was built in, not whether the library can be loaded on this machine.
bool AlsaBuiltIn() { return true; }
