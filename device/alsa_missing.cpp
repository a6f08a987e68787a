// Built in place of libasound's calls when ALSA was not found: the ALSA
// driver then fails to open, saying why.
#include <cerrno>
#include <new>

#include "device/alsa_calls.h"

namespace {

class MISSING_ALSA_CALLS : public ALSA_CALLS {
 public:
  int Open(const char*) override { return -ENODEV; }
  int Configure(const ALSA_REQUEST&, ALSA_GRANT*, const char**) override { return -ENODEV; }
  long Write(const void*, unsigned long) override { return -ENODEV; }
  int Recover(int error) override { return error; }
  int Pause(bool) override { return -ENODEV; }
  int Drop() override { return -ENODEV; }
  int Prepare() override { return -ENODEV; }
  int Drain() override { return -ENODEV; }
  int Close() override { return 0; }
  const char* Describe(int) override { return "this player was built without ALSA output"; }
};

}  // namespace

std::unique_ptr<ALSA_CALLS> NewSystemAlsaCalls() {
  return std::unique_ptr<ALSA_CALLS>(new (std::nothrow) MISSING_ALSA_CALLS());
}

std::unique_ptr<ALSA_CALLS> NewSystemAlsaCalls(const char*) { return NewSystemAlsaCalls(); }

bool AlsaBuiltIn() { return false; }
