/*
 * Builds a render's tags from the song information's text functions.
 */
#include "front/song_tags.h"

#include "front/song_info.h"

RenderTags SongTags(QMODULE& song, TextEncoding encoding) {
  return {SongTitle(song, encoding), SongMessage(song, encoding)};
}
