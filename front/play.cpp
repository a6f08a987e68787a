#include "front/play.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "device/qdriver_playback.h"
#include "device/qdriver_render.h"
#include "formats/load_song.h"
#include "front/frame_limit.h"
#include "front/module_file.h"
#include "front/options.h"
#include "front/output_choice.h"
#include "front/play_loop.h"
#include "front/playlist.h"
#include "front/render_loop.h"
#include "front/render_target.h"
#include "front/song_duration.h"
#include "front/song_info.h"
#include "front/song_tags.h"
#include "front/status_line.h"
#include "front/terminal.h"
#include "input/fatal.h"
#include "input/qinput_file.h"
#include "mixer/flags.h"
#include "module/qmodule.h"

namespace {

void Configure(QDRIVER& driver, const Settings& settings) {
  unsigned mode = 0;
  if (settings.sixteenBit) mode |= MODE_16BIT;
  if (settings.stereo) mode |= MODE_STEREO;
  if (settings.interpolate) mode |= MODE_INTERPOLATE;
  if (settings.noclick) mode |= MODE_NOCLICK;
  driver.modeFlags = static_cast<uint16_t>(mode);
  driver.mixingRate = settings.rate;
  driver.voiceCount = 32;
}

// Probes and loads the song; every failure ends the process.
LoadedSong LoadSong(QDRIVER& driver, QINPUT& stream) {
  LoadedSong loaded = LoadSongInto(driver, stream);
  if (!loaded.song) Fatal("Unknown module type");
  return loaded;
}

// The song ends where it repeats, after the repeats asked for; --repeat=-1
// leaves it looping.
void PlaysUntilItRepeats(QMODULE& song, const Settings& settings) {
  if (settings.repeat < 0) return;
  song.SetLoop(0);
  song.SetRepeats(settings.repeat);
}

// --subsong: the song starts where the chosen one of its songs does.
void SelectSubsong(QMODULE& song, QDRIVER& driver, const Settings& settings) {
  if (settings.subsong == 0) return;
  const std::vector<SUBSONG> songs = FindSubsongs(song, driver);
  if (settings.subsong >= static_cast<int>(songs.size())) {
    const std::string message = "There is no subsong " + std::to_string(settings.subsong) +
                                ": the module holds " + std::to_string(songs.size());
    Fatal(message.c_str());
  }
  song.SetStartPosition(songs[static_cast<size_t>(settings.subsong)].start);
}

void UnloadSong(QDRIVER& driver, LoadedSong& loaded) {
  loaded.song->Stop();
  driver.PlayStop();
  loaded.song.reset();
}

// Information and the status line go to standard output when it is a
// terminal that carries the messages; otherwise the output is the plain
// texts alone.
bool ShowsInformation(const Settings& settings) {
  return !settings.quiet && MessageStream() == stdout && isatty(STDOUT_FILENO);
}

void Render(const Settings& settings, std::FILE* file) {
  RenderTarget target;
  target.Prepare(settings.output, file);
  Output output = NewOutput(settings, target.WritePath());
  QINPUT_FP stream(file);
  Configure(*output.driver, settings);
  output.driver->Init();
  LoadedSong loaded = LoadSong(*output.driver, stream);
  QMODULE* currentModule = loaded.song.get();
  const RegisteredFormat* format = loaded.format;
  // A rendering plays the song once, or as often as --repeat says.
  PlaysUntilItRepeats(*currentModule, settings);
  SelectSubsong(*currentModule, *output.driver, settings);
  output.render->SetTags(SongTags(*currentModule, format->text));
  bool show = ShowsInformation(settings);
  int duration = show ? MeasureDuration(*currentModule, *output.driver) : -1;

  output.driver->PlayStart();
  currentModule->Start();
  std::FILE* out = MessageStream();
  std::fprintf(out, "\nRendering to '%s'\n", settings.output);
  if (show)
    PrintSongInfo(out, *currentModule, {settings.files[0], format->name, 1, 1, format->text},
                  duration, settings.info);
  std::fflush(out);
  uint64_t limit = OutputFrameLimit(settings, output.driver->mixingRate);
  RenderSong(*currentModule, *output.render, limit);
  std::fputs(RenderStopNote(*currentModule, *output.render, limit, settings.seconds >= 0).c_str(),
             stderr);

  UnloadSong(*output.driver, loaded);
  output.driver->Exit();
  delete output.driver;
  target.Commit();
}

// Where a play of one song leads.
enum class Step { kNext, kPrevious, kStop };

Step StepAfter(PlayEnd end) {
  switch (end) {
    case PlayEnd::kQuit: return Step::kStop;
    case PlayEnd::kPrevFile: return Step::kPrevious;
    case PlayEnd::kNextFile:
    case PlayEnd::kSongEnded:
    case PlayEnd::kTimeUp: break;
  }
  return Step::kNext;
}

// What a play on the sound device keeps from one file to the next.
struct Session {
  Session(const Settings& playing, QDRIVER_PLAYBACK& output, bool showing)
      : settings(playing),
        device(output),
        playlist(playing.files),
        show(showing),
        status(showing ? stdout : nullptr) {}

  const Settings& settings;
  QDRIVER_PLAYBACK& device;
  Playlist playlist;
  bool show;  // song information and status line
  StatusLine status;
  Terminal terminal;
  bool terminalOpen = false;
  LoadedSong loaded;  // the file playing, from its load to its unload
};

// Loads the playlist's current file from `file` and plays it until
// something ends the play; the song stays loaded.
PlayEnd PlaySong(Session& session, std::FILE* file) {
  const Settings& settings = session.settings;
  QINPUT_FP stream(file);
  session.loaded = LoadSong(session.device, stream);
  QMODULE* currentModule = session.loaded.song.get();
  const RegisteredFormat* format = session.loaded.format;
  bool several = session.playlist.Count() > 1;
  // Each file of a playlist plays once, unless --repeat says otherwise; a
  // single file loops unless --repeat is given.
  if (several || settings.repeatGiven) PlaysUntilItRepeats(*currentModule, settings);
  SelectSubsong(*currentModule, session.device, settings);
  int duration = session.show ? MeasureDuration(*currentModule, session.device) : -1;
  session.device.PlayStart();
  currentModule->Start();
  std::FILE* out = MessageStream();
  std::fputs("\nNow playing.. hit enter to stop\n", out);
  if (session.show) {
    SongPlace place{session.playlist.Current(), format->name,
                    static_cast<int>(session.playlist.Index()) + 1,
                    static_cast<int>(session.playlist.Count()), format->text};
    PrintSongInfo(out, *currentModule, place, duration, settings.info);
  }
  std::fflush(out);
  if (!session.terminalOpen) {
    session.terminal.Open(isatty(STDIN_FILENO) != 0);
    session.terminalOpen = true;
  }
  uint64_t limit = OutputFrameLimit(settings, session.device.mixingRate);
  PlayEnd end = session.terminal.Interactive()
                    ? PlayWithKeys(session.device, session.terminal,
                                   {*currentModule, session.status, duration, several}, limit)
                    : PlayUntilKey(session.device, session.terminal,
                                   several ? currentModule : nullptr, limit);
  session.status.Finish();
  return end;
}

int Play(const Settings& settings, std::FILE* first) {
  Output output = NewOutput(settings, nullptr);
  QDRIVER_PLAYBACK& device = *output.playback;
  Configure(device, settings);
  device.Init();

  Session session(settings, device, ShowsInformation(settings));
  std::FILE* file = first;
  int exitStatus = 0;
  for (;;) {
    PlayEnd end = PlaySong(session, file);
    Step step = StepAfter(end);
    bool last = step == Step::kStop || (step == Step::kNext && !session.playlist.Next());
    if (last) session.terminal.Close();
    // Ended by a key: what the device still holds of this song is not
    // played out.
    if (end == PlayEnd::kQuit || end == PlayEnd::kNextFile || end == PlayEnd::kPrevFile)
      device.Drop();
    UnloadSong(device, session.loaded);
    if (last) break;
    if (step == Step::kPrevious) session.playlist.Previous();
    std::fclose(file);
    file = OpenModuleFile(session.playlist.Current());
    if (!file) {
      session.terminal.Close();
      exitStatus = 1;
      break;
    }
  }
  device.Exit();
  delete output.driver;
  if (file) std::fclose(file);
  return exitStatus;
}

}  // namespace

int PlayFiles(const Settings& settings, std::FILE* first) {
  if (settings.output) {
    Render(settings, first);
    std::fclose(first);
    return 0;
  }
  return Play(settings, first);
}
