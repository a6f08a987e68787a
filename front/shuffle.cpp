#include "front/shuffle.h"

#include <random>
#include <utility>

void ShuffleFiles(std::vector<const char*>* files, uint32_t seed) {
  std::mt19937 generator(seed);
  // The modulo leans toward low indexes by at most count / 2^32: nothing a
  // listener hears, and no library's distribution to differ by.
  for (size_t i = files->size(); i > 1; --i) {
    const size_t j = generator() % i;
    std::swap((*files)[i - 1], (*files)[j]);
  }
}

uint32_t FreshSeed() {
  std::random_device device;
  return device();
}
