// The player's start-up: banner, options, opening the module file, then the
// play sequence. Returns the exit status.
#pragma once

int TarvexMain(int argc, char** argv);
