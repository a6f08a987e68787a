// `--info FILE...`: each module's information, as shown before playback,
// without a sound device and without playing anything.
#pragma once

struct Settings;

// Prints the information of every file in turn; returns the exit status
// (0 when every file loaded; a load error ends the process with its
// message, as when playing).
int PrintInformation(const Settings& settings);
