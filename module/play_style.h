// How a song is played: as the player has always played it, or, with
// --accurate, as the tracker that wrote the file played it wherever the two
// differ. Each format turns the style into its own set of named rules when
// the song is created.
#pragma once

enum class PlayStyle { kPlayer, kAccurate };
