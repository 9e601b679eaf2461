#pragma once
// An effect at a strength on a whole photo, as the effect editor's Apply
// does it: the editor, a collage brought back from its saved state and the
// render command all go through here, so a replayed effect gives the same
// pixels.

class Bitmap;

// True when `effectNumber` is one the editor offers.
bool lyIsKnownEffect(int effectNumber);
// Applies the effect at `strength` percent (1..100) to the bitmap in place
// (B, G, R, A pixels); false, with the bitmap untouched, on failure.
bool lyApplyCellEffect(Bitmap* bitmap, int effectNumber, int strength);
