/*
 * Passes the arguments to TarvexMain and returns its result.
 */
#include "front/tarvex_main.h"

int main(int argc, char** argv) { return TarvexMain(argc, argv); }
