#include "front/play.h"

#include <unistd.h>

#include "device/qdriver_playback.h"
#include "device/qdriver_render.h"
#include "formats/load_song.h"
#include "front/frame_limit.h"
#include "front/live_view.h"
#include "front/module_file.h"
#include "front/options.h"
#include "front/output_choice.h"
#include "front/play_loop.h"
#include "front/playable_files.h"
#include "front/playlist.h"
#include "front/render_loop.h"
#include "front/render_target.h"
#include "front/song_duration.h"
#include "front/song_info.h"
#include "front/song_load.h"
#include "front/song_tags.h"
#include "front/standard_input.h"
#include "front/start_point.h"
#include "front/status_line.h"
#include "front/terminal.h"
#include "input/fatal.h"
#include "input/qinput_file.h"
#include "mixer/flags.h"
#include "mixer/output_gain.h"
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
  driver.lowestFrequency = settings.accurate ? 0 : 1000;
}

// The song ends where it repeats, after the repeats asked for; --repeat=-1
// leaves it looping.
void PlaysUntilItRepeats(QMODULE& song, const Settings& settings) {
  if (settings.repeat < 0) return;
  song.SetLoop(0);
  song.SetRepeats(settings.repeat);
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
  LoadedSong loaded = LoadSong(*output.driver, stream, StyleOf(settings));
  QMODULE* currentModule = loaded.song.get();
  const RegisteredFormat* format = loaded.format;
  // A rendering plays the song once, or as often as --repeat says.
  PlaysUntilItRepeats(*currentModule, settings);
  SelectSubsong(*currentModule, *output.driver, settings.subsong);
  output.render->SetTags(SongTags(*currentModule, format->text));
  bool show = ShowsInformation(settings);
  int duration = show ? MeasureDuration(*currentModule, *output.driver) : -1;

  output.driver->PlayStart();
  output.driver->SetOutputGain(GainFactor(settings.gainDecibels));
  StartSong(*currentModule, *output.driver, settings);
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

// A song that ended or ran out of time leads on just as the next-file key does.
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
        status(showing ? stdout : nullptr),
        view(output, {playing.channelMeters, playing.patternView}),
        viewOn(showing && view.Open()),
        gainDecibels(playing.gainDecibels) {}

  const Settings& settings;
  QDRIVER_PLAYBACK& device;
  Playlist playlist;
  bool show;  // song information and status line
  StatusLine status;
  LiveView view;
  bool viewOn;  // the live view where the terminal's entry allows, else the status line
  PlayDisplay& Display() { return viewOn ? static_cast<PlayDisplay&>(view) : status; }
  Terminal terminal;
  bool terminalOpen = false;
  LoadedSong loaded;  // the file playing, from its load to its unload
  double gainDecibels;  // --gain, then the volume keys
};

// Loads the playlist's current file from `file` and plays it until
// something ends the play; the song stays loaded.
PlayEnd PlaySong(Session& session, std::FILE* file) {
  const Settings& settings = session.settings;
  QINPUT_FP stream(file);
  session.loaded = LoadSong(session.device, stream, StyleOf(settings));
  QMODULE* currentModule = session.loaded.song.get();
  const RegisteredFormat* format = session.loaded.format;
  bool several = session.playlist.Count() > 1;
  // Each file of a playlist plays once, unless --repeat says otherwise; a
  // single file loops unless --repeat is given.
  if (several || settings.repeatGiven) PlaysUntilItRepeats(*currentModule, settings);
  SelectSubsong(*currentModule, session.device, settings.subsong);
  int duration = session.show ? MeasureDuration(*currentModule, session.device) : -1;
  session.device.PlayStart();
  const uint64_t startFrames = StartSong(*currentModule, session.device, settings);
  std::FILE* out = MessageStream();
  std::fputs("\nNow playing.. hit enter to stop\n", out);
  if (session.show) {
    SongPlace place{session.playlist.Current(), format->name,
                    static_cast<int>(session.playlist.Index()) + 1,
                    static_cast<int>(session.playlist.Count()), format->text};
    PrintSongInfo(out, *currentModule, place, duration, settings.info);
    if (session.viewOn)
      session.view.KeepInformation(SongInfoLines(*currentModule, place, duration, settings.info));
  }
  std::fflush(out);
  if (!session.terminalOpen) {
    // A module read from standard input leaves the keys to the terminal.
    session.terminal.Open(isatty(STDIN_FILENO) != 0 || CountStandardInput(settings.files) > 0);
    session.terminalOpen = true;
  }
  uint64_t limit = OutputFrameLimit(settings, session.device.mixingRate);
  PlayEnd end = session.terminal.Interactive()
                    ? PlayWithKeys(session.device, session.terminal,
                                   {*currentModule, session.Display(), duration, several,
                                    startFrames, &session.gainDecibels},
                                   limit)
                    : PlayUntilKey(session.device, session.terminal,
                                   several ? currentModule : nullptr, limit);
  session.Display().Finish();
  return end;
}

int Play(const Settings& settings, std::FILE* first) {
  Output output = NewOutput(settings, nullptr);
  QDRIVER_PLAYBACK& device = *output.playback;
  Configure(device, settings);
  device.Init();
  device.SetOutputGain(GainFactor(settings.gainDecibels));

  Session session(settings, device, ShowsInformation(settings));
  // Tried on the output as the device set it up.
  PlayableFiles files(session.playlist,
                      {device.modeFlags, device.mixingRate, StyleOf(settings),
                       settings.startSeconds, settings.startPosition},
                      settings.subsong);
  std::FILE* file = first ? first : files.OpenFromCurrent();
  while (file) {
    PlayEnd end = PlaySong(session, file);
    // Ended by a key: what the device still holds of this song is not
    // played out.
    if (end == PlayEnd::kQuit || end == PlayEnd::kNextFile || end == PlayEnd::kPrevFile)
      device.Drop();
    UnloadSong(device, session.loaded);
    std::fclose(file);
    Step step = StepAfter(end);
    file = step == Step::kNext       ? files.OpenNext()
           : step == Step::kPrevious ? files.OpenPrevious()
                                     : nullptr;
  }
  session.terminal.Close();
  device.Exit();
  delete output.driver;
  return files.Status();
}

}  // namespace

int PlayFiles(const Settings& settings, std::FILE* first) {
  if (settings.output) {
    // Rendering takes exactly one module, opened by the caller.
    Render(settings, first);
    std::fclose(first);
    return 0;
  }
  return Play(settings, first);
}
