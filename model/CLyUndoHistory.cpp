/*
 * Keeps a list of collage states with a cursor, plus bitmaps of photos that left the screen,
 * matched by path and edit list. commit and amend change the states, then drop kept bitmaps that
 * no state can use. _trim bounds the list by step count and by bytes, which count both states and
 * kept bitmaps. A kept bitmap also matches an edit list that differs only in trailing quarter
 * turns, so one bitmap serves every turn of a photo.
 */
#include "model/CLyUndoHistory.h"

#include <algorithm>

#include "codec/Bitmap.h"
#include "platform/core/CLyLog.h"

struct CLyUndoHistory::Kept {
  std::string path;
  std::vector<CLyCellEdit> edits;
  // Owned: freed when pruned, trimmed, or when the history goes, unless take hands it out.
  std::unique_ptr<Bitmap> bitmap;
};

namespace {

// What a state costs besides bitmaps: its cells, paths and edits.
size_t stateBytes(const CLyCollageState& state) {
  // An estimate: strings count their lengths and edit vectors their element sizes.
  size_t bytes = sizeof(CLyCollageState);
  for (const CLyCellState& cell : state.cells)
    bytes += sizeof(CLyCellState) + cell.path.size() + cell.fingerprint.size() +
             cell.edits.size() * sizeof(CLyCellEdit);
  return bytes;
}

// The edits up to the last effect, and the quarter turns after it (mod 4).
size_t turnsAfterLastEffect(const std::vector<CLyCellEdit>& edits, int& turns) {
  size_t end = edits.size();
  turns = 0;
  // Example: [turn, effect, turn, turn, turn, turn, turn] stops at index 2 with five turns, which
  // become 1.
  while (end > 0 && edits[end - 1].kind == CLyCellEdit::ROTATE) {
    --end;
    ++turns;
  }
  turns %= 4;
  return end;
}

}  // namespace

CLyUndoHistory::CLyUndoHistory(int maxSteps, size_t maxBytes)
    : mMaxSteps(std::max(2, maxSteps)), mMaxBytes(maxBytes) {}

CLyUndoHistory::~CLyUndoHistory() = default;

bool CLyUndoHistory::differByTurns(const std::vector<CLyCellEdit>& from, const std::vector<CLyCellEdit>& to,
                                   int& turns) {
  int a = 0, b = 0;
  const size_t na = turnsAfterLastEffect(from, a), nb = turnsAfterLastEffect(to, b);
  if (na != nb || !std::equal(from.begin(), from.begin() + na, to.begin())) return false;
  // Example: from has 3 trailing turns and to has 1, so (1 - 3) % 4 is -2, and adding 4 then
  // taking % 4 gives 2.
  turns = ((b - a) % 4 + 4) % 4;
  return true;
}

void CLyUndoHistory::reset(const CLyCollageState& state) {
  mStates.assign(1, state);
  mCursor = 0;
  mSaved = -1;  // a new collage is not saved yet
  mKept.clear();
}

bool CLyUndoHistory::commit(const CLyCollageState& state) {
  // No state yet because reset was never called, so the first commit starts the history.
  if (mCursor < 0) {
    reset(state);
    return true;
  }
  if (mStates[mCursor] == state) return false;
  mStates.resize(mCursor + 1);
  if (mSaved > mCursor) mSaved = -1;  // the saved state could only be redone: it is gone
  mStates.push_back(state);
  ++mCursor;
  _prune();
  _trim();
  return true;
}

bool CLyUndoHistory::amend(const CLyCollageState& state) {
  // The first state and a saved state are not overwritten; the edit becomes a new step instead,
  // which keeps the saved mark right.
  if (mCursor <= 0 || mSaved == mCursor) return commit(state);
  if (mStates[mCursor] == state) return false;
  mStates.resize(mCursor + 1);
  mStates[mCursor] = state;
  // The replaced state may have been the last one that used a kept bitmap.
  _prune();
  return true;
}

bool CLyUndoHistory::canUndo() const {
  return mCursor > 0;
}

bool CLyUndoHistory::canRedo() const {
  return mCursor >= 0 && mCursor + 1 < (int)mStates.size();
}

const CLyCollageState* CLyUndoHistory::undo() {
  if (!canUndo()) return nullptr;
  return &mStates[--mCursor];
}

const CLyCollageState* CLyUndoHistory::redo() {
  if (!canRedo()) return nullptr;
  return &mStates[++mCursor];
}

const CLyCollageState* CLyUndoHistory::current() const {
  return mCursor >= 0 ? &mStates[mCursor] : nullptr;
}

int CLyUndoHistory::undoCount() const {
  return std::max(0, mCursor);
}

int CLyUndoHistory::redoCount() const {
  return mCursor >= 0 ? (int)mStates.size() - 1 - mCursor : 0;
}

void CLyUndoHistory::markSaved() {
  mSaved = mCursor;
}

bool CLyUndoHistory::isSaved() const {
  return mCursor >= 0 && mSaved == mCursor;
}

bool CLyUndoHistory::_needed(const std::string& path, const std::vector<CLyCellEdit>& edits) const {
  int turns = 0;
  for (const CLyCollageState& state : mStates)
    for (const CLyCellState& cell : state.cells)
      if (cell.path == path && differByTurns(edits, cell.edits, turns)) return true;
  return false;
}

void CLyUndoHistory::keep(const std::string& path, const std::vector<CLyCellEdit>& edits, Bitmap* bitmap) {
  // Ownership is taken first, so every early return deletes the bitmap.
  std::unique_ptr<Bitmap> owned(bitmap);
  if (!bitmap || !bitmap->getPixels() || path.empty() || !_needed(path, edits)) return;
  // One bitmap per photo is enough: its turns are cheap to make again.
  int turns = 0;
  for (const auto& k : mKept)
    if (k->path == path && differByTurns(k->edits, edits, turns)) return;
  auto kept = std::unique_ptr<Kept>(new (std::nothrow) Kept{path, edits, std::move(owned)});
  if (!kept) return;
  mKept.push_back(std::move(kept));
  LYLOG_D("Kept %s (%d bitmaps, %zu bytes)", path.c_str(), (int)mKept.size(), bytes());
  _trim();
}

Bitmap* CLyUndoHistory::take(const std::string& path, const std::vector<CLyCellEdit>& edits, int& turns) {
  for (auto it = mKept.begin(); it != mKept.end(); ++it) {
    // The first kept bitmap whose edits differ only by turns is given out, with turns set to the
    // quarter turns still to add.
    if ((*it)->path != path || !differByTurns((*it)->edits, edits, turns)) continue;
    Bitmap* bitmap = (*it)->bitmap.release();
    mKept.erase(it);
    return bitmap;
  }
  turns = 0;
  return nullptr;
}

size_t CLyUndoHistory::bytes() const {
  size_t total = 0;
  for (const CLyCollageState& state : mStates) total += stateBytes(state);
  for (const auto& k : mKept) total += k->bitmap ? k->bitmap->getByteSize() : 0;
  return total;
}

int CLyUndoHistory::keptCount() const {
  return (int)mKept.size();
}

void CLyUndoHistory::_prune() {
  mKept.erase(std::remove_if(mKept.begin(), mKept.end(),
                             [this](const std::unique_ptr<Kept>& k) { return !_needed(k->path, k->edits); }),
              mKept.end());
}

// The oldest steps go first; with nothing left to undo, the furthest redo
// steps. The current state always stays.
void CLyUndoHistory::_trim() {
  bool dropped = false;
  // bytes() is recomputed on each pass because every drop and prune changes it.
  while ((int)mStates.size() > 1 && ((int)mStates.size() > mMaxSteps || bytes() > mMaxBytes)) {
    if (mCursor > 0) {
      mStates.erase(mStates.begin());
      --mCursor;
      if (mSaved >= 0) --mSaved;  // -1 when the saved state went
    } else {
      mStates.pop_back();
      // The saved state was among the dropped redo steps.
      if (mSaved >= (int)mStates.size()) mSaved = -1;
    }
    dropped = true;
    // Bitmaps needed only by the dropped state go too, which also eases the byte limit.
    _prune();
  }
  if (dropped) LYLOG_D("History trimmed to %d states, %zu bytes", (int)mStates.size(), bytes());
}
