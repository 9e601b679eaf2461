#pragma once
// Bringing a cell's photo back from a saved state: the edits replayed on the
// freshly decoded photo, and the crop, scaled when the photo decoded at
// another size than when the state was taken. The main view and the render
// command share these, so both rebuild the same pixels.

struct CLyCellState;
class CLyMultiGridSrcItem;

// Replays the item's edits (turns as the rotate button makes them, effects
// as the effect editor applies them) in order on its bitmap; an edit that
// cannot be replayed is dropped from the item (logged). Returns how many were.
int lyReplayCellEdits(CLyMultiGridSrcItem* item);
// Gives the item the cell's crop, scaled to the item's bitmap; nothing
// without a bitmap or a crop in the cell.
void lyApplyCellCrop(CLyMultiGridSrcItem* item, const CLyCellState& cell);
