// The undo history: steps, the saved mark, bounds in steps and memory, and
// bitmaps kept only while a state shows their photo.

#include <gtest/gtest.h>

#include <cstdlib>

#include "codec/Bitmap.h"
#include "model/CLyCellNavigation.h"
#include "model/CLyUndoHistory.h"

namespace {

CLyCollageState stateWith(const std::string& photo, int layout = 0) {
  CLyCollageState s;
  s.imageCount = 2;
  s.layout = layout;
  CLyCellState a, b;
  a.path = photo;
  b.path = "/other.jpg";
  a.right = b.left = 0.5f;
  s.cells = {a, b};
  return s;
}

Bitmap* bitmapOf(int w, int h) {
  auto* b = new Bitmap;
  b->adopt(static_cast<unsigned char*>(calloc((size_t)w * h, 4)), w, h, BITMAP_FORMAT_BGRA);
  return b;
}

}  // namespace

TEST(UndoHistory, StepsRedoBranchAndSavedMark) {
  CLyUndoHistory h;
  h.reset(stateWith("/a.jpg", 0));
  EXPECT_FALSE(h.isSaved()) << "a new collage is not saved yet";
  EXPECT_FALSE(h.commit(stateWith("/a.jpg", 0))) << "no change, no step";
  EXPECT_TRUE(h.commit(stateWith("/a.jpg", 1)));
  EXPECT_TRUE(h.commit(stateWith("/a.jpg", 2)));
  EXPECT_FALSE(h.isSaved());
  h.markSaved();
  ASSERT_EQ(h.undo()->layout, 1);
  EXPECT_FALSE(h.isSaved());
  EXPECT_EQ(h.redo()->layout, 2);
  EXPECT_TRUE(h.isSaved());
  EXPECT_EQ(h.redo(), nullptr);
  h.undo();
  h.undo();
  EXPECT_TRUE(h.commit(stateWith("/a.jpg", 3))) << "a new edit after undo";
  EXPECT_FALSE(h.canRedo());
  EXPECT_FALSE(h.isSaved());
  EXPECT_EQ(h.undo()->layout, 0);
  EXPECT_FALSE(h.isSaved()) << "the saved state was dropped with the redo branch";
  // A slider moving on amends its step.
  h.redo();
  EXPECT_TRUE(h.amend(stateWith("/a.jpg", 4)));
  EXPECT_EQ(h.undoCount(), 1);
  EXPECT_EQ(h.current()->layout, 4);
}

TEST(UndoHistory, BoundedInStepsAndMemory) {
  CLyUndoHistory h;
  h.reset(stateWith("/p0.jpg"));
  for (int i = 1; i <= 150; ++i) h.commit(stateWith("/p" + std::to_string(i) + ".jpg"));
  EXPECT_EQ(h.undoCount() + 1, CLyUndoHistory::kMaxSteps);
  EXPECT_GE(h.undoCount(), 50);
  EXPECT_EQ(h.current()->cells[0].path, "/p150.jpg");

  // 1000 x 1000 bitmaps (4 MB) of photos that the states show: the oldest
  // steps go once they pass the budget, and their bitmaps with them.
  CLyUndoHistory m(100, 20u << 20);
  m.reset(stateWith("/q0.jpg"));
  for (int i = 1; i <= 10; ++i) {
    m.commit(stateWith("/q" + std::to_string(i) + ".jpg"));
    m.keep("/q" + std::to_string(i - 1) + ".jpg", {}, bitmapOf(1000, 1000));
    EXPECT_LE(m.bytes(), 20u << 20);
  }
  EXPECT_LE(m.keptCount(), 5);
  EXPECT_GE(m.keptCount(), 4);
  EXPECT_EQ(m.undoCount(), m.keptCount()) << "every step left can still be undone without decoding";
  int turns = -1;
  Bitmap* back = m.take("/q9.jpg", {}, turns);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(turns, 0);
  delete back;
  EXPECT_EQ(m.take("/q0.jpg", {}, turns), nullptr) << "dropped with its step";
}

TEST(UndoHistory, KeepsOnlyWhatAStateShowsAndTurnsAreCheap) {
  CLyUndoHistory h;
  h.reset(stateWith("/a.jpg"));
  h.keep("/nowhere.jpg", {}, bitmapOf(4, 4));
  EXPECT_EQ(h.keptCount(), 0) << "no state shows it";
  CLyCollageState effected = stateWith("/a.jpg");
  effected.cells[0].edits = {CLyCellEdit::effectOf(3, 60)};
  h.commit(effected);
  h.keep("/a.jpg", {}, bitmapOf(4, 4));  // the photo before the effect
  EXPECT_EQ(h.keptCount(), 1);
  // The same photo turned: the kept bitmap serves, with the turns to make.
  int turns = 0;
  Bitmap* b = h.take("/a.jpg", {CLyCellEdit::rotation(), CLyCellEdit::rotation()}, turns);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(turns, 2);
  h.keep("/a.jpg", {CLyCellEdit::rotation()}, b);
  EXPECT_EQ(h.keptCount(), 1);
  // Once no state shows it (a new edit drops the first state... here the
  // history starts afresh), it goes.
  h.reset(effected);
  EXPECT_EQ(h.keptCount(), 0);

  EXPECT_TRUE(CLyUndoHistory::differByTurns({}, {CLyCellEdit::rotation()}, turns));
  EXPECT_EQ(turns, 1);
  EXPECT_TRUE(CLyUndoHistory::differByTurns({CLyCellEdit::rotation()}, {}, turns));
  EXPECT_EQ(turns, 3);
  EXPECT_FALSE(CLyUndoHistory::differByTurns({}, {CLyCellEdit::effectOf(3, 60)}, turns));
  EXPECT_FALSE(CLyUndoHistory::differByTurns({CLyCellEdit::rotation(), CLyCellEdit::effectOf(3, 60)},
                                             {CLyCellEdit::effectOf(3, 60)}, turns))
      << "a turn before an effect is not made again after it";
}

TEST(CellNavigation, ReadingOrderAndNeighbours) {
  // A wide cell on top, two below, the right one split in two.
  const std::vector<CLyFloatRectangle> cells = {
      {0.5f, 0.5f, 1, 0.75f}, {0, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0.75f, 1, 1}};
  EXPECT_EQ(CLyCellNavigation::readingOrder(cells), (std::vector<int>{1, 2, 0, 3}));
  EXPECT_EQ(CLyCellNavigation::step(cells, -1, true), 1);
  EXPECT_EQ(CLyCellNavigation::step(cells, -1, false), 3);
  EXPECT_EQ(CLyCellNavigation::step(cells, 3, true), 1);
  EXPECT_EQ(CLyCellNavigation::step(cells, 1, false), 3);
  using namespace CLyCellNavigation;
  EXPECT_EQ(neighbour(cells, 2, RIGHT), 0) << "the upper of two equal neighbours";
  EXPECT_EQ(neighbour(cells, 3, LEFT), 2);
  EXPECT_EQ(neighbour(cells, 0, UP), 1);
  EXPECT_EQ(neighbour(cells, 0, DOWN), 3);
  EXPECT_EQ(neighbour(cells, 1, UP), -1);
  EXPECT_EQ(neighbour(cells, 1, DOWN), 2);
  EXPECT_EQ(neighbour(cells, 7, DOWN), -1);
}
