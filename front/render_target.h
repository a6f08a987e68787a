// Where a render writes, so that a failed run destroys nothing: a regular
// file (or a new name) is written under a temporary name in the same folder
// and renamed into place only once the render has succeeded; anything else
// that exists (/dev/null, a FIFO, a terminal) is written directly and never
// replaced. Standard output ("-") is written directly too. The temporary
// files that killed renders of the same target left behind are removed.
#pragma once

#include <cstdio>
#include <string>

class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  ~RenderTarget();  // removes a temporary file that was not committed

  // Decides how `path` is written. An empty name and the module file are
  // refused; errors end the process with an "Error:" line.
  void Prepare(const char* path, std::FILE* module);
  // The file the renderer opens: the temporary file, or the target itself.
  const char* WritePath() const { return writePath_.c_str(); }
  // After a successful render: moves the temporary file into place.
  void Commit();

 private:
  std::string target_;     // the name the render ends up under
  std::string writePath_;  // what is opened
  bool temporary_ = false;
  int lock_ = -1;  // the temporary file, locked while the render runs
};

// What Prepare decides for a path, without side effects (for tests).
enum class TargetKind { kStandardOutput, kSameAsModule, kDirect, kReplace, kCreate };
TargetKind ClassifyTarget(const char* path, int moduleDescriptor);
