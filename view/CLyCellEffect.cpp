/*
 * Applies one of the image engine's effects to a whole bitmap at a given strength. lyIsKnownEffect
 * checks an effect number against the engine's list, and lyApplyCellEffect uses that check,
 * filters the pixels into a new zeroed buffer and then hands that buffer to the bitmap. When
 * anything fails, the bitmap keeps its own pixels.
 */
#include "view/CLyCellEffect.h"

#include <cstdlib>

#include "codec/Bitmap.h"
#include "image-editor/IE_Effects.h"
#include "image-editor/IE_Engine.h"
#include "platform/core/CLyLog.h"

// Matches on each entry's effectNumber, not on its index in the engine's list, and skips null
// entries; a number no entry carries gives false.
bool lyIsKnownEffect(int effectNumber) {
  for (int i = 0; i < IE_Engine_Effect_Count(); i++) {
    const IeEffect* effect = IE_Engine_Effect_Get(i);
    if (effect && effect->effectNumber == effectNumber) return true;
  }
  return false;
}

bool lyApplyCellEffect(Bitmap* bitmap, int effectNumber, int strength) {
  // Only BGRA bitmaps with pixels are filtered; other formats are refused before any allocation.
  if (!bitmap || !bitmap->getPixels() || bitmap->getFormat() != BITMAP_FORMAT_BGRA) {
    LYLOG_E("Invalid bitmap");
    return false;
  }
  if (!lyIsKnownEffect(effectNumber) || strength < 1 || strength > 100) {
    LYLOG_E("Invalid effect %d at %d %%", effectNumber, strength);
    return false;
  }
  const int w = bitmap->getWidth(), h = bitmap->getHeight();
  // The result goes into a separate buffer so the source pixels stay readable for the blend below;
  // calloc zeroes it and guards the w * h * 4 size against overflow.
  auto* out = static_cast<unsigned char*>(calloc((size_t)w * h, 4));
  if (!out) {
    LYLOG_E("Output.pbBuf is null Calloc Failed");
    return false;
  }
  IeImageInfo src{w, h, IE_FORMAT_ARGB8888, bitmap->getPixels()};
  IeImageInfo dst{w, h, IE_FORMAT_ARGB8888, out};
  if (IE_Engine_Apply_Effect(&src, &dst, effectNumber) != IE_ERROR_NONE) {
    LYLOG_E("Failed to apply effect %d", effectNumber);
    free(out);
    return false;
  }
  // At 100 the filtered pixels are used as they are. Below 100, out is blended with the original
  // pixels at that percent and written back into out, so 50 mixes the filter and the photo.
  if (strength != 100) {
    LYLOG_D("Set alpha blending effect[%d]", strength);
    IEL_Percent_blending(out, bitmap->getPixels(), out, w, h, strength);
  }
  // The bitmap takes the new buffer only after every step has succeeded, so a failed call leaves
  // it as it was.
  bitmap->adopt(out, w, h, BITMAP_FORMAT_BGRA);
  return true;
}
