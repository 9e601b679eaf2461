#pragma once
// The undo history of a collage: the states (CLyCollageState) the collage
// went through, with a cursor at the one on the screen. A state holds the
// model only; a photo's bitmap that left the screen (replaced, removed,
// changed by an effect) is kept here only while some state still shows
// that photo, so that undo and redo need not decode it again. The history
// is bounded: at most `maxSteps` states and `maxBytes` of kept bitmaps and
// states; past either the oldest steps go (and what only they needed).
// Main loop only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "model/CLyCollageState.h"

class Bitmap;

class CLyUndoHistory {
 public:
  static constexpr int kMaxSteps = 100;
  static constexpr size_t kMaxBytes = 64u << 20;

  explicit CLyUndoHistory(int maxSteps = kMaxSteps, size_t maxBytes = kMaxBytes);
  ~CLyUndoHistory();
  CLyUndoHistory(const CLyUndoHistory&) = delete;
  CLyUndoHistory& operator=(const CLyUndoHistory&) = delete;

  // Starts afresh at `state` (not saved yet): nothing to undo or redo.
  void reset(const CLyCollageState& state);
  // The state after an edit becomes the current one; what could be redone
  // is dropped. False (nothing recorded) when it equals the current state.
  bool commit(const CLyCollageState& state);
  // Replaces the current state (the same edit going on, such as a slider
  // still moving) instead of adding a step; a commit when nothing can be undone.
  bool amend(const CLyCollageState& state);
  bool canUndo() const;
  bool canRedo() const;
  // Moves the cursor and returns the state to show (null when there is none).
  const CLyCollageState* undo();
  const CLyCollageState* redo();
  const CLyCollageState* current() const;
  // States before and after the current one.
  int undoCount() const;
  int redoCount() const;

  // The current state is the one last saved.
  void markSaved();
  bool isSaved() const;

  // Takes a photo's bitmap that leaves the screen: kept while a state shows
  // (path, edits), deleted at once otherwise.
  void keep(const std::string& path, const std::vector<CLyCellEdit>& edits, Bitmap* bitmap);
  // Gives a kept bitmap of the photo back (the caller owns it), preferring
  // one with exactly these edits; `turns` gets the quarter turns
  // (counter-clockwise) still to make on it. Null when none is kept.
  Bitmap* take(const std::string& path, const std::vector<CLyCellEdit>& edits, int& turns);
  // Memory the history holds now (kept bitmaps and states), in bytes.
  size_t bytes() const;
  int keptCount() const;

  // Whether two edit lists differ only in the quarter turns made after the
  // last effect; `turns` gets how many more turns `to` has than `from` (0..3).
  static bool differByTurns(const std::vector<CLyCellEdit>& from, const std::vector<CLyCellEdit>& to,
                            int& turns);

 private:
  struct Kept;
  bool _needed(const std::string& path, const std::vector<CLyCellEdit>& edits) const;
  void _prune();
  void _trim();

  int mMaxSteps;
  size_t mMaxBytes;
  std::vector<CLyCollageState> mStates;
  int mCursor = -1;
  int mSaved = -1;
  std::vector<std::unique_ptr<Kept>> mKept;
};
