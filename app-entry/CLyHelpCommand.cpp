/*
 * Prints the usage text or the version for --help, -h and --version. The fixed text is printed
 * directly. The render options come from renderOptions(), the same table the render command's
 * parser uses. Each option line goes through printOption, which lays its help out in columns.
 */
#include "app-entry/CLyHelpCommand.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app-entry/CLyRenderCommand.h"

#ifndef PICTAVO_VERSION
// Used when the build defines no PICTAVO_VERSION, so --version then prints "pictavo 0".
#define PICTAVO_VERSION "0"
#endif

namespace {

// Prints "  --name VALUE  help", the help wrapped under a hanging indent.
void printOption(const char* name, const char* value, const char* help) {
  const std::string head = std::string("  ") + name + " " + value;
  // Help text starts at column 26 and wraps before column 79; for "  --size WxH" (12 characters)
  // the first word is padded with 14 spaces to column 26.
  const size_t indent = 26;
  const size_t width = 79;
  printf("%s", head.c_str());
  size_t column = head.size();
  // A head of 25 characters or more leaves fewer than two spaces before the indent, so it keeps
  // its own line and the help starts on the next one.
  if (column + 2 > indent) {
    printf("\n");
    column = 0;
  }
  std::string word;
  bool first = true;
  auto flush = [&] {
    if (word.empty()) return;
    // The first word never wraps. A later word longer than the 53 columns between indent and width
    // starts a fresh line and still runs past the width.
    if (!first && column + 1 + word.size() > width) {
      printf("\n");
      column = 0;
    }
    if (column < indent) {
      printf("%*s", (int)(indent - column), "");
      column = indent;
    } else {
      printf(" ");
      column++;
    }
    printf("%s", word.c_str());
    column += word.size();
    word.clear();
    first = false;
  };
  // Only spaces split words; a run of spaces yields empty words that flush skips, so it collapses
  // to one space.
  for (const char* p = help; *p; ++p) {
    if (*p == ' ')
      flush();
    else
      word += *p;
  }
  flush();
  printf("\n");
}

void printHelp() {
  printf(
      "Usage: pictavo [PHOTO...]\n"
      "  or:  pictavo --render OUT.jpg [OPTION...] PHOTO...\n"
      "  or:  pictavo --render OUT.jpg --state STATE.json|COLLAGE.jpg [--screen WxH]\n"
      "  or:  pictavo --screenshot OUT.png [--size WxH] PHOTO...\n"
      "  or:  pictavo --dump-state COLLAGE.jpg\n"
      "Make a collage of two to six photos (JPEG, PNG, GIF, BMP or WBMP).\n"
      "\n"
      "Without a command, opens the collage screen with the PHOTOs, or an image\n"
      "picker when none are given. A Pictavo already running takes the photos of\n"
      "a later start into its own window. Collages are saved as JPEG files into\n"
      "<pictures>/DCIM/Collage ($XDG_PICTURES_DIR or ~/Pictures) and recorded in the\n"
      "media database ~/.local/share/pictavo/media.db.\n"
      "\n"
      "  --help                  print this help and exit\n"
      "  --version               print the version and exit\n"
      "\n"
      "Render options (pictavo --render OUT.jpg [OPTION...] PHOTO...):\n"
      "Renders the collage without a window through the program's own save and\n"
      "writes it to OUT.jpg (\"OUT (2).jpg\"... when OUT.jpg exists). The picture is\n"
      "as wide as the longer side of the largest decoded photo, at most 2000 pixels.\n");
  for (const CLyRenderOption& option : renderOptions()) printOption(option.name, option.value, option.help);
  printf(
      "\n"
      "Screenshot options (pictavo --screenshot OUT.png [--size WxH] PHOTO...):\n"
      "Runs the collage screen without a display and writes what it shows as a PNG.\n");
  printOption("--size", "WxH", "window size; default 1080x1920");
  printf(
      "\n"
      "Exit status of --render: 0 written, 1 render or write failure, 2 bad\n"
      "arguments, 3 fewer than two usable photos, 130 or 143 stopped by SIGINT or\n"
      "SIGTERM. Of --screenshot: 0 written, 1 failure, 2 bad arguments.\n"
      "\n"
      "--dump-state COLLAGE.jpg prints the edit state a collage saved by Pictavo\n"
      "carries (JSON; its schema is docs/collage-state.schema.json), so that the\n"
      "collage can be opened for editing again or rendered again with --state.\n"
      "\n"
      "Environment:\n"
      "  PICTAVO_LOG_LEVEL       minimum log priority: V, D, I (default), W, E, F, S\n"
      "  PICTAVO_RES_DIR         resource directory to use instead of the installed one\n"
      "  PICTAVO_SDCARD_DIR      folder that stands for the SD card\n"
      "  ELM_ENGINE=buffer       run without a display on EFL's buffer engine\n");
}

}  // namespace

bool isHelpRequest(int argc, char** argv) {
  if (argc < 2) return false;
  // -h also counts as a help request; arguments after argv[1] are not looked at.
  return strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--version") == 0;
}

int runHelpCommand(int argc, char** argv) {
  // --version prints the version; any other argv, including no arguments at all, prints the help,
  // and both return 0.
  if (argc >= 2 && strcmp(argv[1], "--version") == 0) {
    printf("pictavo %s\n", PICTAVO_VERSION);
    return 0;
  }
  printHelp();
  return 0;
}
