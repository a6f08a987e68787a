/*
 * Moves the current index by one, holding it at either end.
 */
#include "front/playlist.h"

bool Playlist::Next() {
  if (index_ + 1 >= files_.size()) return false;
  ++index_;
  return true;
}

void Playlist::Previous() {
  if (index_ > 0) --index_;
}
