/*
 * Packs a song's place and pace into the caller's record, each value cut to its field's width.
 */
#include "module/position_requests.h"

int FillPlaybackState(PlaybackState* state, int position, int row, int speed, int tempo) {
  if (state) {
    state->position = static_cast<uint16_t>(position);
    state->row = static_cast<uint16_t>(row);
    state->speed = static_cast<uint8_t>(speed);
    state->tempo = static_cast<uint8_t>(tempo);
  }
  return sizeof(PlaybackState);
}
