// What an encoded render says about its song: UTF-8 texts, each left out
// when empty.
#pragma once

#include <string>

struct RenderTags {
  std::string title;
  std::string comment;  // the song message, lines separated by "\n"
};
