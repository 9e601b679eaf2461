#pragma once
// The headless render command:
//
//   pictavo --render OUT.jpg [--layout N] [--ratio 1:1|3:4|9:16] [--margin 0-10]
//           [--roundness 0-10] [--background '#RRGGBB'] [--screen WxH] PHOTO...
//
// decodes the photos as the application does (bounded by the screen size),
// builds the save-mode collage control on a buffer canvas and writes the
// JPEG through the application's own save, which never replaces a file (an
// existing OUT gives "OUT (2).jpg"...). Exit status: 0 written (also when the
// media database could not record it: "saved, not catalogued"); 1 the
// collage could not be rendered or written; 2 bad arguments; 3 fewer than two
// usable photos (with --state: none); 4 the --state file holds no valid state.
//
//   pictavo --render OUT.jpg --state STATE.json|COLLAGE.jpg [--screen WxH]
//
// renders a saved collage state again from its photos; a photo moved,
// changed or gone leaves its cell empty.

#include <vector>

enum CLyRenderExit : int {
  LY_RENDER_OK = 0,
  LY_RENDER_FAILED = 1,
  LY_RENDER_USAGE = 2,
  LY_RENDER_NO_PHOTOS = 3,
  LY_RENDER_BAD_STATE = 4,
};

// An option of the command: its name, the form of its value and what it does.
struct CLyRenderOption {
  const char* name;
  const char* value;
  const char* help;
};
// Every option the command takes, in the order `--help` lists them.
std::vector<CLyRenderOption> renderOptions();

// argv[1] is "--render".
int runRenderCommand(int argc, char** argv);
