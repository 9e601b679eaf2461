#pragma once
// Moving between the cells of a collage without a pointer: the reading
// order (rows from the top, left to right within a row) and the neighbour
// of a cell in a direction. Cells are left, top, right, bottom fractions.

#include <vector>

#include "common/CLyFloatRectangle.h"

namespace CLyCellNavigation {

enum Direction { LEFT, RIGHT, UP, DOWN };

// The cell indexes in reading order. A cell starts a new row when its top
// lies below the middle of the row's first cell, so cells that share a row
// in a layout read left to right even when their tops differ a little.
std::vector<int> readingOrder(const std::vector<CLyFloatRectangle>& cells);

// The cell after (forward) or before `current` in reading order, wrapping
// around; the first (last) cell when `current` is none of them; -1 without cells.
int step(const std::vector<CLyFloatRectangle>& cells, int current, bool forward);

// The nearest cell on that side of `current` that lies beside it (their
// spans across the direction overlap); the one sharing most of that span
// when several are as near, then the first in reading order. -1 when there
// is none.
int neighbour(const std::vector<CLyFloatRectangle>& cells, int current, Direction direction);

}  // namespace CLyCellNavigation
