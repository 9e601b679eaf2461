/*
 * Index-based navigation over cell rectangles given as collage fractions. readingOrder groups
 * cells into rows by their tops and sorts each row by its left edge; step walks that order with
 * wrap-around; neighbour scans every cell for the closest one on one side whose span across the
 * direction overlaps the current cell's. Nothing is kept between calls, so each result indexes the
 * vector it was given. kEdgeTolerance absorbs small float differences between edges that should
 * meet.
 */
#include "model/CLyCellNavigation.h"

#include <algorithm>
#include <cmath>

namespace CLyCellNavigation {

namespace {

// Edges closer than this are the same divider.
constexpr float kEdgeTolerance = 0.005f;

bool valid(const std::vector<CLyFloatRectangle>& cells, int i) {
  return i >= 0 && i < (int)cells.size();
}

}  // namespace

std::vector<int> readingOrder(const std::vector<CLyFloatRectangle>& cells) {
  std::vector<int> byTop(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) byTop[i] = (int)i;
  // stable_sort keeps cells with equal tops in index order, so the order is the same on every
  // call.
  std::stable_sort(byTop.begin(), byTop.end(), [&](int a, int b) { return cells[a].y1 < cells[b].y1; });
  std::vector<int> order;
  size_t start = 0;
  while (start < byTop.size()) {
    const CLyFloatRectangle& first = cells[byTop[start]];
    // Example: A (0,0,0.5,0.5), B (0.5,0.02,1,0.5), C (0,0.5,1,1). rowEnd is 0.25; B's top 0.02 is
    // above it and joins A's row, C's 0.5 is not, so the order is A, B, C.
    const float rowEnd = (first.y1 + first.y2) / 2;
    size_t end = start + 1;
    while (end < byTop.size() && cells[byTop[end]].y1 < rowEnd) ++end;
    std::vector<int> row(byTop.begin() + start, byTop.begin() + end);
    std::stable_sort(row.begin(), row.end(), [&](int a, int b) { return cells[a].x1 < cells[b].x1; });
    order.insert(order.end(), row.begin(), row.end());
    start = end;
  }
  return order;
}

int step(const std::vector<CLyFloatRectangle>& cells, int current, bool forward) {
  const std::vector<int> order = readingOrder(cells);
  if (order.empty()) return -1;
  const auto at = std::find(order.begin(), order.end(), current);
  // Covers current being -1 or any index not in the vector.
  if (at == order.end()) return forward ? order.front() : order.back();
  const int n = (int)order.size();
  const int pos = (int)(at - order.begin());
  // Adding n-1 instead of subtracting 1 keeps the sum non-negative for %: with n = 4, stepping
  // back from pos 0 gives (0+3)%4 = 3, the last cell.
  return order[(pos + (forward ? 1 : n - 1)) % n];
}

int neighbour(const std::vector<CLyFloatRectangle>& cells, int current, Direction direction) {
  if (!valid(cells, current)) return -1;
  const CLyFloatRectangle& c = cells[current];
  const bool horizontal = direction == LEFT || direction == RIGHT;
  int best = -1;
  float bestGap = 0, bestOverlap = 0;
  for (int i = 0; i < (int)cells.size(); ++i) {
    if (i == current) continue;
    const CLyFloatRectangle& o = cells[i];
    float gap;  // from current's edge to the other's near edge, along the direction
    switch (direction) {
      case LEFT:
        gap = c.x1 - o.x2;
        break;
      case RIGHT:
        gap = o.x1 - c.x2;
        break;
      case UP:
        gap = c.y1 - o.y2;
        break;
      default:
        gap = o.y1 - c.y2;
        break;
    }
    // A gap slightly below zero still counts, so cells that touch or overlap a little after a drag
    // stay neighbours; for RIGHT, c.x2 0.5 and o.x1 0.497 give gap -0.003, kept.
    if (gap < -kEdgeTolerance) continue;
    const float overlap = horizontal ? std::min(c.y2, o.y2) - std::max(c.y1, o.y1)
                                     : std::min(c.x2, o.x2) - std::max(c.x1, o.x1);
    // Cells that only meet at a corner give an overlap near zero and are not beside the current
    // cell.
    if (overlap <= kEdgeTolerance) continue;
    const bool nearer = best < 0 || gap < bestGap - kEdgeTolerance;
    const bool asNear = best >= 0 && std::fabs(gap - bestGap) <= kEdgeTolerance;
    // Among equals the first in reading order (the top, then the left one).
    const bool earlier =
        best >= 0 && (o.y1 < cells[best].y1 - kEdgeTolerance ||
                      (std::fabs(o.y1 - cells[best].y1) <= kEdgeTolerance && o.x1 < cells[best].x1));
    const bool asMuch = std::fabs(overlap - bestOverlap) <= kEdgeTolerance;
    // A clearly smaller gap wins outright; on an equal gap the larger overlap wins, then the
    // earlier cell. Two cells to the right with gap 0 and overlap 0.5 each: the upper one wins.
    if (nearer || (asNear && (overlap > bestOverlap + kEdgeTolerance || (asMuch && earlier)))) {
      best = i;
      bestGap = gap;
      bestOverlap = overlap;
    }
  }
  return best;
}

}  // namespace CLyCellNavigation
