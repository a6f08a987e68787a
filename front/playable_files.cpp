/*
 * Walks the playlist and hands out open files, which the caller closes. The playlist's own index
 * is the position: the openers move it and leave it on the file they return, while failed_ keeps a
 * file that failed from being tried again.
 */
#include "front/playable_files.h"

#include "front/module_file.h"
#include "front/playlist.h"

PlayableFiles::PlayableFiles(Playlist& playlist, MixerSetup setup, int subsong)
    : playlist_(playlist), setup_(setup), subsong_(subsong), failed_(playlist.Count(), false) {}

std::FILE* PlayableFiles::OpenCurrent() {
  const size_t index = playlist_.Index();
  if (failed_[index]) return nullptr;
  int status = 1;
  std::FILE* file = playlist_.Count() > 1
                        ? OpenCheckedModule(playlist_.Current(), setup_, subsong_, &status)
                        : OpenModuleFile(playlist_.Current());
  if (!file) {
    failed_[index] = true;
    if (status_ == 0) status_ = status;
  }
  return file;
}

std::FILE* PlayableFiles::OpenFromCurrent() {
  if (std::FILE* file = OpenCurrent()) return file;
  return OpenNext();
}

std::FILE* PlayableFiles::OpenNext() {
  while (playlist_.Next())
    if (std::FILE* file = OpenCurrent()) return file;
  return nullptr;
}

std::FILE* PlayableFiles::OpenPrevious() {
  const size_t from = playlist_.Index();
  while (playlist_.Index() > 0) {
    playlist_.Previous();
    if (std::FILE* file = OpenCurrent()) return file;
  }
  while (playlist_.Index() < from) playlist_.Next();
  // The index is back where it started, so the current file is opened anew; should it fail this
  // time, the search goes on forwards.
  return OpenFromCurrent();
}
