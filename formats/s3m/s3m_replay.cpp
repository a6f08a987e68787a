// The S3M replay engine: sequencing of rows and song positions, the row
// step of each voice and the hand-over of every voice to the driver.
#include <algorithm>
#include <cstring>

#include "formats/s3m/s3m_module.h"
#include "formats/s3m/s3m_tables.h"
#include "mixer/qdriver.h"
#include "module/helpers.h"
#include "module/sample_start.h"

namespace {

constexpr int kCommandTonePortamento = 7;              // G
constexpr int kCommandTonePortamentoVolumeSlide = 12;  // L
constexpr int kCommandSpecial = 19;                    // S
constexpr int kSpecialNoteDelay = 0xD;
constexpr int kNeverTick = 256;  // no tick of a row
constexpr uint32_t kPeriodClock = 14317056;
constexpr uint16_t kLowestPeriod = 64;

// Where an offset past the end starts: wrapped into the loop, or nowhere
// (returns false) for a sample without one.
bool WrapOffset(const S3M_SAMPLE& sample, uint32_t* start) {
  const bool looped = (sample.flags & SF_LOOP) != 0 && sample.loopEnd > sample.loopStart;
  const uint32_t end = looped ? sample.loopEnd : sample.length;
  if (*start < end) return true;
  if (!looped) return false;
  *start = sample.loopStart + (*start - sample.loopStart) % (sample.loopEnd - sample.loopStart);
  return true;
}

}  // namespace

uint16_t S3mPeriod(const uint16_t table[12], int octave, int semitone, uint32_t c2Speed) {
  const uint32_t scaled = (static_cast<uint32_t>(table[semitone]) * 8363u) >> octave;
  return static_cast<uint16_t>(scaled / c2Speed);
}

void QMODULE_S3M::Start() {
  if (started) return;
  playTime = 0;
  speed = initialSpeed;
  tick = initialSpeed;  // the first Tick starts a row
  tempo = initialTempo;
  requests.Clear();
  repeats.Clear();
  // The tracker's loop without a start mark goes back to the first row.
  if (rules.loopRestartsAfterLoop) repeats.loopRow = -1;
  position = 0;
  row = -1;
  globalVolume = 64;
  for (int v = 0; v < channelCount; v++) {
    S3M_CHANNEL& channel = channels[v];
    channel = S3M_CHANNEL{};
    channel.voice = v < voiceCount ? ClaimVoice(v) : -1;
    channel.pan = 128;
    channel.c2Speed = 8363;
  }
  for (int c = 0; c < kS3mFileChannels; c++)
    if (channelMap[c] < voiceCount) channels[channelMap[c]].pan = channelPanning[c];
  BeginPlay();
}

void QMODULE_S3M::Tick() {
  if (!started || finished) return;
  const int t = tick;
  tick = static_cast<uint8_t>(t + 1);
  if (speed <= t + 1) {
    StartRow();
    if (finished) return;
  }

  S3M_CELL cells[kS3mFileChannels];
  const uint32_t present = UnpackRow(cells);
  S3M_CELL voiceCells[kS3mFileChannels];
  for (int c = 0; c < kS3mFileChannels; c++)
    if (channelMap[c] < channelCount && (present & (1u << c))) voiceCells[channelMap[c]] = cells[c];
  for (int v = 0; v < channelCount; v++) RowStep(channels[v], voiceCells[v]);
  if (!silent_)
    for (int v = 0; v < voiceCount; v++) UpdateVoice(channels[v]);
  EndTick();
}

void QMODULE_S3M::StartRow() {
  row = repeats.HoldRow(row + 1);
  tick = 0;
  if (row > kS3mRows - 1 || requests.row || requests.position) ChangePosition();
  if (!finished) EndsWhereItRepeats(repeats.Delaying() || repeats.loopCount != 0);
}

void QMODULE_S3M::ChangePosition() {
  row = 0;
  if (rules.newPatternResetsLoopStart) repeats.loopRow = -1;
  if (requests.position) {
    const int target = requests.position - 1;
    if (!GoesOn() && target <= position) {
      finished = 1;
      return;
    }
    position = static_cast<uint16_t>(target);
    requests.position = 0;
  } else {
    position++;
  }
  while (position < orderCount && orderList[position] == kS3mOrderSkip) position++;
  if (position >= orderCount || orderList[position] == kS3mOrderEnd) {
    if (!GoesOn()) {
      finished = 1;
      return;
    }
    position = 0;  // used as it is, markers and all
  }
  if (requests.row) {
    if (requests.row - 1 <= kS3mRows - 1) row = static_cast<int16_t>(requests.row - 1);
    requests.row = 0;
  }
}

const S3M_PATTERN& QMODULE_S3M::CurrentPattern() const {
  // Order values at or above patternCount select the empty pattern kept at that index, so no entry
  // reaches outside the array.
  const int p = orderList[position];
  return patterns[p < patternCount ? p : patternCount];
}

uint32_t QMODULE_S3M::UnpackRow(S3M_CELL cells[kS3mFileChannels]) const {
  for (int c = 0; c < kS3mFileChannels; c++) cells[c] = S3M_CELL{};
  // Row -1 (a pattern loop back to row 0) holds nothing.
  if (row < 0 || row >= kS3mRows) return 0;
  const S3M_PATTERN& pattern = CurrentPattern();
  return S3mUnpackRow(pattern.data.get(), pattern.size, pattern.rowIndex[row], cells);
}

// The tick on which the cell's note, instrument and volume take effect.
int QMODULE_S3M::CellTick(const S3M_CHANNEL& channel, const S3M_CELL& cell) const {
  if (!rules.noteDelayHoldsTheCell || cell.command != kCommandSpecial) return 0;
  // S00 stands for the last value, as the effect step will read it.
  const int info = cell.info != 0 || !rules.sharedEffectMemory ? cell.info : channel.sharedMemory;
  if (info >> 4 != kSpecialNoteDelay) return 0;
  // The tracker counts the delay down to its end, which SD0 never reaches.
  return (info & 15) == 0 ? kNeverTick : info & 15;
}

void QMODULE_S3M::RowStep(S3M_CHANNEL& channel, const S3M_CELL& cell) {
  channel.tick = tick;
  if (tick == CellTick(channel, cell) && !repeats.Delaying()) {
    if (cell.instrument != 0 && cell.instrument <= sampleCount) {
      const S3M_SAMPLE& sample = samples[cell.instrument - 1];
      channel.sample = cell.instrument;
      channel.c2Speed = rules.c2SpeedLimit && screamTracker
                            ? std::min(sample.c2Speed, kS3mHighestC2Speed)
                            : sample.c2Speed;
      channel.baseVolume = channel.outputVolume = static_cast<int8_t>(sample.volume);
      channel.retriggerCountdown = 0;
      channel.sampleMissing = 0;
      channel.muted = 0;
      // Neither a missing note nor one slid to starts the sample again.
      channel.sampleChange =
          soundBlaster && (cell.note == kS3mNoNote || cell.command == kCommandTonePortamento ||
                           cell.command == kCommandTonePortamentoVolumeSlide);
    } else if (cell.instrument > sampleCount && rules.missingSampleSilences) {
      channel.sampleMissing = 1;
    }
    if (cell.instrument != 0 && cell.note < kS3mNoteOff) channel.noteStart = 0;
    if (cell.volume <= 64)
      channel.baseVolume = channel.outputVolume = static_cast<int8_t>(cell.volume);
    PlayNote(channel, cell);
  }
  EffectStep(channel, cell.command, cell.info);
}

void QMODULE_S3M::PlayNote(S3M_CHANNEL& channel, const S3M_CELL& cell) {
  if (cell.note == kS3mNoNote) return;
  if (cell.note == kS3mNoteOff) {
    if (rules.noteOffMutesUntilInstrument && screamTracker) channel.muted = kS3mMutedByNoteOff;
    if (soundBlaster) return;
    channel.startRequest = 0;
    channel.stopRequest = 1;
    return;
  }
  if (channel.sample == 0) return;
  // A note on an instrument the song lacks silences the channel.
  if (channel.sampleMissing) {
    channel.startRequest = 0;
    channel.stopRequest = 1;
    return;
  }
  // Without a table entry or a C2 speed there is no period: no note.
  const int semitone = cell.note & 15;
  if (semitone > 11 || channel.c2Speed == 0) return;
  channel.note = cell.note;
  uint16_t period = S3mPeriod(noteTable, cell.note >> 4, semitone, channel.c2Speed);
  if (amigaLimits)
    period = static_cast<uint16_t>(
        std::clamp<int>(period, kS3mAmigaLowestPeriod, kS3mAmigaHighestPeriod));
  channel.targetPeriod = period;
  const bool slides =
      cell.command == kCommandTonePortamento || cell.command == kCommandTonePortamentoVolumeSlide;
  const bool starts = !slides || (rules.tonePortamentoStartsIdleChannel && channel.basePeriod == 0);
  if (starts) {
    channel.basePeriod = period;
    channel.startRequest = 1;
    if (channel.muted == kS3mMutedByCut) channel.muted = 0;
    if (rules.noteRestartsTremor) channel.tremorCounter = 0;
  }
  if (!starts && rules.slidingNoteKeepsWaveforms) return;
  if (!(channel.waveformControl & 0x80)) channel.tremoloPosition = 0;
  if (!(channel.waveformControl & 0x08)) channel.vibratoPosition = 0;
}

void QMODULE_S3M::UpdateVoice(S3M_CHANNEL& channel) {
  const bool retrigger = channel.retriggerStart != 0;
  channel.retriggerStart = 0;
  if (retrigger && rules.stoppedVoiceRetriggersLate && (soundBlaster || tick == 0) &&
      !driver_->IsVoiceActive(channel.voice))
    channel.startRequest = 0;
  if (channel.startRequest && channel.sample != 0 && !channel.sampleMissing) {
    const S3M_SAMPLE& sample = samples[channel.sample - 1];
    // A retrigger starts at 0 or the row's offset, without moving the
    // next note's start.
    const bool keepsOffset = rules.noteKeepsLastOffset && screamTracker;
    uint32_t start = channel.offsetGiven         ? channel.sampleOffset
                     : keepsOffset && !retrigger ? channel.noteStart
                                                 : 0;
    if (!retrigger) channel.noteStart = start;
    if (rules.offsetWrapsOrStops && !WrapOffset(sample, &start))
      channel.stopRequest = 1;
    else
      StartSampleVoice(*driver_, channel.voice, sample, start,
                       rules.trackerPanning ? 0u : static_cast<unsigned>(SF_BALANCE));
    channel.startRequest = 0;
  }
  if (channel.sampleChange) {
    const S3M_SAMPLE& sample = samples[channel.sample - 1];
    if (sample.handle >= 0)
      driver_->ChangeVoiceSample(channel.voice, sample.handle, sample.length, sample.loopStart,
                                 sample.loopEnd, sample.flags);
    else
      channel.stopRequest = 1;
    channel.sampleChange = 0;
  }
  if (channel.stopRequest) {
    driver_->StopVoice(channel.voice);
    channel.stopRequest = 0;
  }
  // Rounded, quiet notes keep their level; cut down, volume 2 loses a fifth.
  const int half = rules.roundedVoiceVolume ? 1 << 11 : 0;
  const int volume = channel.muted ? 0 : (channel.outputVolume * globalVolume * 255 + half) >> 12;
  driver_->SetVoiceVolume(channel.voice, volume & 0xFF);
  driver_->SetVoicePanning(channel.voice, channel.pan);
  uint16_t period = channel.outputPeriod;
  if (rules.periodLimits && period != 0)
    period = period < kLowestPeriod       ? kLowestPeriod
             : period > kS3mHighestPeriod ? kS3mHighestPeriod
                                          : period;
  if (period != 0) driver_->SetVoiceFrequency(channel.voice, kPeriodClock / period);
}
