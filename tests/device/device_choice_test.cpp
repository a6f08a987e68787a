/*
 * Checks how a text such as "alsa:hw:1,0" becomes a DeviceChoice, and how a DeviceChoice becomes a
 * playback driver. ParseDeviceChoice writes into the choice it is given and reports by its result
 * whether it took the text, so the parsing tests look at both. The drivers are told apart by
 * dynamic_cast, since the factory hands them over through their common base.
 */
#include "device/device_choice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/qdriver_alsa.h"
#include "device/qdriver_dsp.h"

namespace {

using Kind = DeviceChoice::Kind;

TEST(DeviceChoice, ParsesTheDeviceNames) {
  struct ChoiceCase {
    const char* text;
    bool accepted;
    Kind kind;
    const char* pcm;
  };
  const ChoiceCase cases[] = {
      {"oss", true, Kind::kOss, "earlier"},  // the PCM name is kept for later
      {"alsa", true, Kind::kAlsa, "default"},
      {"alsa:hw:1,0", true, Kind::kAlsa, "hw:1,0"},
      {"alsa:plughw:CARD=PCH,DEV=0", true, Kind::kAlsa, "plughw:CARD=PCH,DEV=0"},
      // Refused texts leave the earlier choice alone.
      {"alsa:", false, Kind::kAlsa, "earlier"},
      {"ALSA", false, Kind::kAlsa, "earlier"},
      {"oss:dsp1", false, Kind::kAlsa, "earlier"},
      {"", false, Kind::kAlsa, "earlier"},
      {"alsax", false, Kind::kAlsa, "earlier"},
  };
  for (const ChoiceCase& c : cases) {
    // A choice already filled in shows what a text leaves alone: "oss" changes the kind but not
    // the name, a refused text neither.
    DeviceChoice choice{Kind::kAlsa, "earlier"};
    EXPECT_EQ(ParseDeviceChoice(c.text, &choice), c.accepted) << "'" << c.text << "'";
    EXPECT_EQ(choice.kind, c.kind) << "'" << c.text << "'";
    EXPECT_EQ(choice.pcm, c.pcm) << "'" << c.text << "'";
  }
}

// Choosing "alsa" after a named PCM goes back to the default one.
TEST(DeviceChoice, PlainAlsaResetsTheName) {
  DeviceChoice choice;
  ASSERT_TRUE(ParseDeviceChoice("alsa:hw:0", &choice));
  ASSERT_TRUE(ParseDeviceChoice("alsa", &choice));
  EXPECT_EQ(choice.pcm, "default");
}

TEST(DeviceChoice, BuildsTheChosenDriver) {
  // A choice left at its defaults means the OSS driver.
  std::unique_ptr<QDRIVER_PLAYBACK> oss(NewPlaybackDriver(DeviceChoice()));
  EXPECT_NE(dynamic_cast<QDRIVER_DSP*>(oss.get()), nullptr);
  std::unique_ptr<QDRIVER_PLAYBACK> alsa(NewPlaybackDriver({Kind::kAlsa, "default"}));
  EXPECT_NE(dynamic_cast<QDRIVER_ALSA*>(alsa.get()), nullptr);
}

}  // namespace
