#pragma once
// The whole edit state of a collage as a plain value: what a saved picture
// carries to be edited again, what undo and redo keep, and what the render
// command can render anew. It holds enough to bring the screen back exactly:
// layout, ratio, the cells as dragged, the border settings, and per cell the
// photo with the edits replayed on it (turns, effects) and the crop (which is
// its zoom and pan).
//
// Written as JSON (docs/collage-state.md, docs/collage-state.schema.json).
// Parsing treats the text as hostile: size and nesting are capped before
// json-glib sees it, every member is type- and range-checked, and a text
// that fails any check yields no state at all.

#include <cstddef>
#include <string>
#include <vector>

// One edit of a cell's photo, replayed in order on the decoded photo.
struct CLyCellEdit {
  enum Kind { ROTATE = 0, EFFECT = 1 };
  int kind = ROTATE;
  int effect = 0;      // EFFECT: the effects engine's effect number
  int strength = 100;  // EFFECT: percent 1..100

  static CLyCellEdit rotation() { return CLyCellEdit(); }
  static CLyCellEdit effectOf(int effect, int strength) {
    CLyCellEdit e;
    e.kind = EFFECT;
    e.effect = effect;
    e.strength = strength;
    return e;
  }
  bool operator==(const CLyCellEdit& o) const {
    return kind == o.kind && (kind == ROTATE || (effect == o.effect && strength == o.strength));
  }
  bool operator!=(const CLyCellEdit& o) const { return !(*this == o); }
};

// One cell of the collage.
struct CLyCellState {
  // The photo's file; empty for an empty cell.
  std::string path;
  // Short content fingerprint of the file (16 hex digits); empty when not
  // known (a state captured for undo has none).
  std::string fingerprint;
  // The cell as left, top, right, bottom fractions 0..1 of the collage.
  float left = 0, top = 0, right = 1, bottom = 1;
  // The photo's size after the edits, and the crop in its pixels as left,
  // top, right, bottom. No crop (hasCrop false) for an empty cell.
  int photoWidth = 0, photoHeight = 0;
  bool hasCrop = false;
  int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
  // Turns (each a quarter turn counter-clockwise, as the rotate button does)
  // and effects, in the order they were made.
  std::vector<CLyCellEdit> edits;

  bool isEmpty() const { return path.empty(); }
  // The zoom the crop gives (1.0 when it spans the photo in its bound direction).
  double zoom() const;
  // Same photo with the same edits: its bitmap can be kept as it is.
  bool samePhotoAs(const CLyCellState& o) const { return path == o.path && edits == o.edits; }
  bool operator==(const CLyCellState& o) const;
  bool operator!=(const CLyCellState& o) const { return !(*this == o); }
};

struct CLyCollageState {
  static constexpr int kVersion = 1;
  static constexpr const char* kFormat = "pictavo-collage-state";
  // Texts longer than this are refused unread (six paths of PATH_MAX fit).
  static constexpr size_t kMaxJsonBytes = 60000;
  static constexpr int kMaxEditsPerCell = 64;
  static constexpr int kMaxPathBytes = 4096;
  static constexpr int kMinImages = 2;
  static constexpr int kMaxImages = 6;
  static constexpr int kMaxEffectNumber = 36;
  static constexpr int kMaxPhotoSide = 65535;

  int imageCount = 2;   // cells of the collage (equals cells.size(): a lone photo has an empty second cell)
  int layout = 0;       // index into the layouts of the cell count
  int ratio = 0;        // the collage control's ratio code
  double margin = 1.0;  // border margin slider value 0..10
  double roundness = 0.0;                               // corner roundness slider value 0..10
  int red = 255, green = 255, blue = 255, alpha = 255;  // background colour
  std::vector<CLyCellState> cells;                      // in cell order, 2..6

  bool operator==(const CLyCollageState& o) const;
  bool operator!=(const CLyCollageState& o) const { return !(*this == o); }

  // Checks every value against its range; the reason of the first failure
  // goes to `error`.
  bool validate(std::string* error = nullptr) const;
  // Compact (pretty: indented) JSON; the state must be valid.
  std::string toJson(bool pretty = false) const;
  // Parses and validates; false (reason in `error`) leaves `out` untouched.
  static bool fromJson(const std::string& text, CLyCollageState& out, std::string* error = nullptr);
  static bool fromJson(const char* data, size_t size, CLyCollageState& out, std::string* error = nullptr);
};
