// WRITE_BEHIND: a render's file writes on a thread of their own, so that
// the mix of the next piece goes on while the last one is written out
// (writing the WAV file of a song of a few voices takes a third of the time
// of its render, even to a file system in memory). One write is in flight
// at most. Without a second CPU, or when no thread can be started, every
// write is made on the spot.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdio>
#include <semaphore>

class WRITE_BEHIND {
 public:
  WRITE_BEHIND() = default;
  ~WRITE_BEHIND() { Finish(); }
  WRITE_BEHIND(const WRITE_BEHIND&) = delete;
  WRITE_BEHIND& operator=(const WRITE_BEHIND&) = delete;

  // The writes from now on go to `file`, which the caller leaves alone
  // until Finish.
  void Start(std::FILE* file);
  // Waits for the write in flight, then starts writing these bytes, which
  // must stay unchanged until the next Write or Finish returns. False when
  // a write so far has failed.
  bool Write(const void* data, std::size_t bytes);
  // Waits for the write in flight and ends the thread; the file is the
  // caller's again. False when any write has failed.
  bool Finish();

 private:
  static void* Run(void* self);
  bool WriteNow();
  void KeepOffTheMix();

  std::FILE* file_ = nullptr;
  const void* data_ = nullptr;
  std::size_t bytes_ = 0;
  bool failed_ = false;
  bool stop_ = false;
  bool threaded_ = false;
  int mixCpu_ = -1;  // where the mix ran when the writer was last placed
  pthread_t thread_{};
  // Handed over: a write, or the stop. Idle: the thread has done the last.
  std::binary_semaphore handedOver_{0};
  std::binary_semaphore idle_{1};
};
