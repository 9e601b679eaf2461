#pragma once
// The screenshot command:
//
//   pictavo --screenshot OUT.png [--size WxH] PHOTO...
//
// runs the application itself on a window of the buffer engine (no display
// needed), started with the photos as from the gallery, waits until the
// collage screen shows them, and writes what the window shows as a PNG.
// Exit status: 0 written; 1 the screen never showed the photos or the file
// could not be written; 2 bad arguments. PICTAVO_LAUNCH_TIMES=1 prints when
// the first frame showing every photo was drawn.

// argv[1] is "--screenshot".
int runScreenshotCommand(int argc, char** argv);
