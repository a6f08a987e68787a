// The module files of one run, played in turn.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

class Playlist {
 public:
  explicit Playlist(std::vector<const char*> files) : files_(std::move(files)) {}

  size_t Count() const { return files_.size(); }
  size_t Index() const { return index_; }  // 0-based
  const char* Current() const { return files_[index_]; }

  // Moves on; false past the last file (the playlist is over).
  bool Next();
  // Moves back; on the first file it stays there (that file starts again).
  void Previous();

 private:
  std::vector<const char*> files_;
  size_t index_ = 0;
};
