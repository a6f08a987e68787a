// The live view's reads of each format on built songs: cell texts in the
// tracker's notation, channels in use, and what stays empty out of range.
#include <gtest/gtest.h>

#include <string>

#include "formats/it/it_format.h"
#include "formats/mod/mod_format.h"
#include "formats/s3m/s3m_format.h"
#include "formats/xm/xm_format.h"
#include "module/qmodule.h"
#include "tests/support/it_builder.h"
#include "tests/support/mod_builder.h"
#include "tests/support/s3m_builder.h"
#include "tests/support/song_harness.h"
#include "tests/support/xm_builder.h"

namespace {

class ViewedSong : public SongHarness {
 public:
  using SongHarness::SongHarness;
  QMODULE& Song() { return song(); }
  // The default size is the whole buffer. A test may pass less to see the text cut short, but not
  // more than 32.
  std::string Cell(int position, int row, int channel, int size = 32) {
    char text[32];
    Song().GetCellText(position, row, channel, text, size);
    return text;
  }
};

TEST(PatternCells, Mod) {
  ModBuilder mod(8, "8CHN");
  // Notes count from 1 at C-0, twelve to an octave: 13 is C-1, and 60 is 59 steps up, B-4. Sample
  // 31 shows in hex as 1F.
  mod.Cell(0, 0, 0, 1, 13, 0xC, 0x40).Cell(0, 5, 6, 31, 60, 0xF, 0x7D).Cell(0, 63, 2, 0, 0, 1, 3);
  ViewedSong song(MODFormat, mod.Build());
  EXPECT_EQ(song.Song().GetPatternChannels(), 8);
  // Channels 0, 2 and 6 are in use; an effect without a note is enough to count, as in channel 2.
  EXPECT_EQ(song.Song().GetUsedChannels(), 3);
  EXPECT_EQ(song.Song().GetPatternRows(0), 64);
  EXPECT_EQ(song.Song().GetCellWidth(), 10);
  EXPECT_EQ(song.Cell(0, 0, 0), "C-1 01 C40");
  EXPECT_EQ(song.Cell(0, 5, 6), "B-4 1F F7D");
  EXPECT_EQ(song.Cell(0, 63, 2), "--- 00 103");
  EXPECT_EQ(song.Cell(0, 1, 0), "--- 00 000");
  // Past the song, the rows and the channels: nothing is read.
  EXPECT_EQ(song.Song().GetPatternRows(1), 0);
  EXPECT_EQ(song.Cell(1, 0, 0), "--- 00 000");
  EXPECT_EQ(song.Cell(0, 64, 0), "--- 00 000");
  EXPECT_EQ(song.Cell(0, 0, 8), "--- 00 000");
  EXPECT_EQ(song.Cell(0, -1, -1), "--- 00 000");
  // Four bytes hold three characters and the terminating zero.
  EXPECT_EQ(song.Cell(0, 0, 0, 4), "C-1");
}

TEST(PatternCells, S3mShowsItsEnabledChannels) {
  S3mSongPlan plan;
  // Channel 2 is off: the view's channel 2 is the file's channel 3.
  plan.channelSettings[2] = 255;
  // The second cell, in file channel 3, turns up in view channel 2. The last one lies in the
  // disabled channel, so row 3 reads as empty there. Volume 32 is shown in decimal and effect 1 as
  // the letter A.
  plan.patterns[0].cells = {{0, 0, S3mNote(4, 0), 1, 32, 1, 6},
                            {1, 3, S3mNote(5, 1), -1, -1, 0, 0},
                            {2, 1, 254, -1, -1, 0, 0},
                            {3, 2, S3mNote(2, 2), 1, 10, 0, 0}};
  ViewedSong song(S3MFormat, BuildS3m(plan).bytes);
  EXPECT_EQ(song.Song().GetPatternChannels(), 3);
  EXPECT_EQ(song.Song().GetUsedChannels(), 3);  // the disabled channel's cell is not counted
  EXPECT_EQ(song.Cell(0, 0, 0), "C-4 01 32 A06");
  EXPECT_EQ(song.Cell(0, 1, 2), "C#5 .. .. ...");
  EXPECT_EQ(song.Cell(0, 2, 1), "^^^ .. .. ...");
  EXPECT_EQ(song.Cell(0, 3, 2), "... .. .. ...");
  EXPECT_EQ(song.Cell(0, 0, 3), "... .. .. ...");
}

TEST(PatternCells, XmVolumeColumnAndEffects) {
  XmSongPlan plan;
  plan.channels = 6;
  plan.patterns[0].rows = 32;
  // Note 49 is C-4 and 97 is key off. Volume byte 0x50 is shown as 40, with the 0x10 offset taken
  // away, while 0x6A and 0xF3 become a sign or letter and a digit. Effect 0x14, or 20, is K.
  // Effect 0 shows as 010 when its parameter is 0x10, but as dots when both are zero.
  plan.patterns[0].notes = {{0, 0, 49, 1, 0x50, 0xC, 0x20},
                            {1, 1, 97, 0, 0x6A, 0, 0},
                            {2, 5, 1, 0x1F, 0xF3, 0x14, 0x01},
                            {3, 2, 0, 0, 0, 0, 0x10}};
  ViewedSong song(XMFormat, BuildXm(plan).bytes);
  EXPECT_EQ(song.Song().GetPatternChannels(), 6);
  EXPECT_EQ(song.Song().GetUsedChannels(), 4);
  EXPECT_EQ(song.Song().GetPatternRows(0), 32);
  EXPECT_EQ(song.Cell(0, 0, 0), "C-4 01 40 C20");
  EXPECT_EQ(song.Cell(0, 1, 1), "=== .. -A ...");
  EXPECT_EQ(song.Cell(0, 2, 5), "C-0 1F M3 K01");
  EXPECT_EQ(song.Cell(0, 3, 2), "... .. .. 010");
  EXPECT_EQ(song.Cell(0, 32, 0), "... .. .. ...");
}

TEST(PatternCells, ItUsesChannelsUpToTheLastOneUsed) {
  ItSongPlan plan;
  // Notes 255, 254 and 246 give the three special marks. The volume byte holds several commands by
  // range: 64 is v64, 130 is p02 (130 - 128), 67 is A02 (67 - 65) and 205 is H02 (205 - 203).
  plan.patterns[0].cells = {{0, 0, 60, 1, 64, 1, 6},
                            {1, 8, 255, -1, 130, 0, 0},
                            {2, 3, 254, -1, 67, 0, 0},
                            {3, 3, 246, 2, 205, 20, 0x40}};
  ViewedSong song(ITFormat, BuildIt(plan).bytes);
  EXPECT_EQ(song.Song().GetNumChannels(), 32);
  // Channel 8 is the highest with a cell, so nine are shown of the 32, though just 0, 3 and 8 are
  // used.
  EXPECT_EQ(song.Song().GetPatternChannels(), 9);
  EXPECT_EQ(song.Song().GetUsedChannels(), 3);
  EXPECT_EQ(song.Cell(0, 0, 0), "C-5 01 v64 A06");
  EXPECT_EQ(song.Cell(0, 1, 8), "=== .. p02 ...");
  EXPECT_EQ(song.Cell(0, 2, 3), "^^^ .. A02 ...");
  EXPECT_EQ(song.Cell(0, 3, 3), "~~~ 02 H02 T40");
  // Position 1 is the end mark.
  EXPECT_EQ(song.Song().GetPatternRows(1), 0);
  EXPECT_EQ(song.Cell(1, 0, 0), "... .. ... ...");
}

TEST(PatternCells, ChannelsShowTheirLastNoteOncePlayed) {
  ModBuilder mod(4);
  ModSampleHeader sample;
  // The sample gets a length so that the note has something to play and takes a voice.
  sample.lengthWords = 100;
  mod.Sample(1, sample).Cell(0, 0, 1, 1, 25);
  ViewedSong song(MODFormat, mod.Build());
  EXPECT_EQ(std::string(song.Song().GetChannelView(1).note), "");
  // The first tick plays row 0; before it the channel has no note to show. Note 25 is 24 steps
  // above C-0, hence C-2.
  song.Tick();
  const CHANNEL_VIEW view = song.Song().GetChannelView(1);
  EXPECT_EQ(std::string(view.note), "C-2");
  EXPECT_EQ(view.instrument, 1);
  EXPECT_GE(view.voice, 0);
  EXPECT_EQ(std::string(song.Song().GetChannelView(0).note), "");
  // Channel 4 is past the four of this song and reports no voice.
  EXPECT_EQ(song.Song().GetChannelView(4).voice, -1);
}

}  // namespace
