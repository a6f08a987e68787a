// A FIFO for the writers' tests, with a reader that keeps all that arrives:
// an output that cannot seek.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class FifoReader {
 public:
  explicit FifoReader(std::string path) : path_(std::move(path)) {
    made_ = mkfifo(path_.c_str(), 0600) == 0;
    if (!made_) return;
    reader_ = std::thread([this] {
      std::ifstream in(path_, std::ios::binary);
      bytes_.assign(std::istreambuf_iterator<char>(in), {});
    });
  }
  ~FifoReader() {
    if (reader_.joinable()) reader_.join();
    std::remove(path_.c_str());
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  bool Made() const { return made_; }
  const char* Path() const { return path_.c_str(); }
  // Waits for the writer to close its end.
  const std::vector<uint8_t>& Received() {
    if (reader_.joinable()) reader_.join();
    return bytes_;
  }

 private:
  std::string path_;
  bool made_ = false;
  std::vector<uint8_t> bytes_;
  std::thread reader_;
};
