// Opening the files of a playlist as their turns come, passing over those
// that cannot be opened or loaded: each is reported once, when first met
// (front/module_check.h), and left out from then on, also by the
// previous-file key. A single file is opened as it is, without a trial.
#pragma once

#include <cstdio>
#include <vector>

#include "front/module_check.h"

class Playlist;

class PlayableFiles {
 public:
  PlayableFiles(Playlist& playlist, MixerSetup setup, int subsong);

  // The current file if it plays, else the first after it that does.
  std::FILE* OpenFromCurrent();
  // The first file after the current one that plays.
  std::FILE* OpenNext();
  // The nearest file before the current one that plays, or, when none
  // does, the current one again.
  std::FILE* OpenPrevious();
  // Each gives null when no file is left to play: the playlist is over.

  // 0, or the exit status of the first file that failed.
  int Status() const { return status_; }

 private:
  std::FILE* OpenCurrent();

  Playlist& playlist_;
  MixerSetup setup_;
  int subsong_;
  std::vector<bool> failed_;
  int status_ = 0;
};
