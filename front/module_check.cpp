#include "front/module_check.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "front/exit_cleanup.h"
#include "front/module_file.h"
#include "front/options.h"
#include "front/song_load.h"
#include "front/start_point.h"
#include "input/fatal.h"
#include "input/qinput_file.h"
#include "mixer/qdriver_mixer.h"

namespace {

constexpr int kCannotOpen = 1;
constexpr int kLoadFailed = 255;  // what Fatal's exit(-1) leaves

// Every exit of the child, Fatal's included, ends here with its status,
// before anything the parent registered can run: its cleanups (the
// terminal's mode), the libraries' destructors, the output streams.
void EndChild(int status, void*) {
  std::fflush(MessageStream());
  _exit(status);
}

// The child's part: the load as it will be made for real, its messages
// written to `messages` for the parent to read.
[[noreturn]] void LoadInChild(std::FILE* file, MixerSetup setup, int subsong, int messages) {
  ForgetExitCleanups();
  on_exit(EndChild, nullptr);
  if (std::FILE* report = fdopen(messages, "w")) SetMessageStream(report);
  QDRIVER_MIXER driver;
  InitSilentMixer(driver, setup);
  QINPUT_FP stream(file);
  LoadedSong loaded = LoadSong(driver, stream, setup.style);
  SelectSubsong(*loaded.song, driver, subsong);
  if (setup.startSeconds >= 0 || setup.startPosition >= 0) {
    // A start the song lacks is refused on standard error, as the options
    // are: here that goes where the load's messages go.
    std::fflush(stderr);
    dup2(messages, STDERR_FILENO);
    Settings start;
    start.startSeconds = setup.startSeconds;
    start.startPosition = setup.startPosition;
    driver.PlayStart();
    StartSong(*loaded.song, driver, start);
  }
  std::exit(0);
}

// The trial's exit status, its messages added to *messages; 0 also when no
// child can be started: the file is then loaded for real, where a failure
// ends the run as it does for a single file.
int LoadsInChild(std::FILE* file, MixerSetup setup, int subsong, std::string* messages) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return 0;
  // What is buffered would otherwise be written by both processes.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    LoadInChild(file, setup, subsong, ends[1]);
  }
  close(ends[1]);
  char buffer[4096];
  for (ssize_t n; child > 0 && (n = read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0)
      messages->append(buffer, static_cast<size_t>(n));
    else if (errno != EINTR)
      break;
  }
  close(ends[0]);
  if (child < 0) return 0;
  int how = 0;
  while (waitpid(child, &how, 0) < 0)
    if (errno != EINTR) return 0;
  if (WIFEXITED(how)) return WEXITSTATUS(how);
  const int signal = WTERMSIG(how);
  *messages += "Error: The load ended on signal " + std::to_string(signal) + " (" +
               strsignal(signal) + ")\n";
  return kLoadFailed;
}

}  // namespace

void InitSilentMixer(QDRIVER_MIXER& driver, const MixerSetup& setup) {
  driver.modeFlags = setup.modeFlags;
  driver.mixingRate = setup.mixingRate;
  driver.voiceCount = 32;
  driver.Init();
}

std::FILE* OpenCheckedModule(const char* name, MixerSetup setup, int subsong, int* status) {
  // The open's own messages are held back, to come after the file's name.
  char* held = nullptr;
  size_t heldSize = 0;
  std::FILE* report = open_memstream(&held, &heldSize);
  std::FILE* file = OpenModuleFile(name, report);
  std::string messages;
  if (report) {
    std::fclose(report);
    messages.assign(held, heldSize);
    std::free(held);
  }
  const int failure = file ? LoadsInChild(file, setup, subsong, &messages) : kCannotOpen;
  if (failure == 0) {
    std::rewind(file);  // the child's reads moved the shared offset
    return file;
  }
  if (file) std::fclose(file);
  std::FILE* out = MessageStream();
  std::fprintf(out, "Skipping '%s':\n%s", name, messages.c_str());
  std::fflush(out);
  *status = failure;
  return nullptr;
}
