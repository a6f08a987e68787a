// The tags an encoded render carries: the song's title and message.
#pragma once

#include "device/render_tags.h"
#include "module/text_encoding.h"

class QMODULE;

// In UTF-8, made safe as the song information shows them.
RenderTags SongTags(QMODULE& song, TextEncoding encoding);
