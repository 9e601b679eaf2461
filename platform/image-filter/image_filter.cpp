/*
 * A C handle around the filter looks. The caller creates it in buffer or surface mode, sets the
 * input and output for that mode and a filter code, then calls image_filter_apply. Apply builds a
 * Frame over the pixels and runs the look found for the code in a table. The handle stores only
 * pointers, so the buffers and surfaces stay the caller's and must outlive the apply. Surface mode
 * maps the surfaces, and reverses each output row when the two formats put alpha in different
 * places.
 */
#include "platform/image-filter/image_filter.h"

#include <new>

#include "platform/core/dlog.h"
#include "platform/core/pixel_order.h"
#include "platform/image-filter/filter_looks.h"

#define IF_TAG "IMAGE_FILTER"

namespace {

// Largest side accepted; keeps every size computation inside 32 bits per row
// and the pixel count far from overflow.
constexpr int kMaxSide = 16384;

}  // namespace

// State of one handle. code stays -1 until a known filter is set, and apply refuses the handle
// until then.
struct _image_filter_s {
  int mode = IMAGE_FILTER_MODE_BUFFER;
  tbm_surface_h inSurface = nullptr;
  tbm_surface_h outSurface = nullptr;
  const unsigned char* inBuffer = nullptr;
  unsigned char* outBuffer = nullptr;
  // Set only by image_filter_set_input_by_buffer; surface mode reads sizes from the surfaces.
  int width = 0;
  int height = 0;
  int code = -1;
};

namespace imgfilter {

namespace {

// Every filter code the library knows, with its look. Codes the editor does
// not offer keep a few simple tones; the rest leave the picture unchanged.
struct LookEntry {
  int code;
  void (*look)(const Frame&);
};
const LookEntry kLooks[] = {
    {201, lookCartoon},   {202, lookSepia},     {203, lookVintage},  {204, lookWarm},
    {205, lookGreyscale}, {206, lookFaded},     {207, lookCool},     {208, lookIdentity},
    {209, lookIdentity},  {210, lookSoftGlow},  {211, lookSharpen},  {212, lookSunshine},
    {213, lookIdentity},  {214, lookIdentity},  {215, lookIdentity}, {216, lookIdentity},
    {217, lookIdentity},  {218, lookIdentity},  {400, lookIdentity}, {410, lookOldPhoto},
    {412, lookRetro},     {417, lookCalm},      {418, lookDawn},     {419, lookDeep},
    {420, lookEvergreen}, {421, lookFilm},      {422, lookPastel},   {423, lookIdentity},
    {602, lookBlur},      {603, lookNostalgia}, {604, lookIdentity}, {605, lookIdentity},
    {606, lookIdentity},  {607, lookIdentity},  {608, lookStardust}, {609, lookLightFlare},
    {610, lookIdentity},  {611, lookIdentity},
};

// Linear search that returns the first entry with the code, or nullptr for a code not in kLooks.
const LookEntry* find(int code) {
  for (const LookEntry& entry : kLooks)
    if (entry.code == code) return &entry;
  return nullptr;
}

}  // namespace

bool isKnownCode(int code) {
  return find(code) != nullptr;
}

// Returns false and does nothing for an unknown code; chooseSimd runs before each look.
bool runLook(int code, const Frame& f) {
  const LookEntry* entry = find(code);
  if (!entry) return false;
  chooseSimd();
  entry->look(f);
  return true;
}

}  // namespace imgfilter

namespace {

// Only these two formats are accepted; any other leaves ch unset and returns false.
bool channelsOf(tbm_format format, imgfilter::Channels* ch) {
  if (format == TBM_FORMAT_BGRA8888) {
    *ch = imgfilter::kOrderARGB;
    return true;
  }
  if (format == TBM_FORMAT_ARGB8888) {
    *ch = imgfilter::kOrderBGRA;
    return true;
  }
  return false;
}

int applySurfaces(_image_filter_s* h) {
  if (!h->inSurface || !h->outSurface) {
    dlog_print(DLOG_ERROR, IF_TAG, "image_filter_apply: input or output surface missing");
    return IMAGE_FILTER_ERROR_INVALID_OPERATION;
  }
  const int w = tbm_surface_get_width(h->inSurface), hgt = tbm_surface_get_height(h->inSurface);
  if (w != tbm_surface_get_width(h->outSurface) || hgt != tbm_surface_get_height(h->outSurface)) {
    dlog_print(DLOG_ERROR, IF_TAG, "image_filter_apply: surfaces differ in size");
    return IMAGE_FILTER_ERROR_INVALID_PARAMETER;
  }
  imgfilter::Channels inCh, outCh;
  if (!channelsOf(tbm_surface_get_format(h->inSurface), &inCh) ||
      !channelsOf(tbm_surface_get_format(h->outSurface), &outCh)) {
    dlog_print(DLOG_ERROR, IF_TAG, "image_filter_apply: unsupported surface format");
    return IMAGE_FILTER_ERROR_NOT_SUPPORTED;
  }
  // A surface used as both input and output is mapped once for reading and writing, and the look
  // writes in place.
  const bool same = h->inSurface == h->outSurface;
  tbm_surface_info_s in, out;
  if (tbm_surface_map(h->inSurface,
                      same ? (TBM_SURF_OPTION_READ | TBM_SURF_OPTION_WRITE) : TBM_SURF_OPTION_READ,
                      &in) != TBM_SURFACE_ERROR_NONE) {
    dlog_print(DLOG_ERROR, IF_TAG, "image_filter_apply: cannot map the input surface");
    return IMAGE_FILTER_ERROR_INVALID_OPERATION;
  }
  if (same) {
    out = in;
  } else if (tbm_surface_map(h->outSurface, TBM_SURF_OPTION_WRITE, &out) != TBM_SURFACE_ERROR_NONE) {
    // The input is unmapped before returning, so a failed output map leaves nothing mapped.
    tbm_surface_unmap(h->inSurface);
    dlog_print(DLOG_ERROR, IF_TAG, "image_filter_apply: cannot map the output surface");
    return IMAGE_FILTER_ERROR_INVALID_OPERATION;
  }
  // Only plane 0 is used, with the strides the mapping reports.
  imgfilter::Frame f{
      in.planes[0].ptr, (int)in.planes[0].stride, out.planes[0].ptr, (int)out.planes[0].stride, w, hgt, inCh};
  imgfilter::runLook(h->code, f);
  // The looks write in the input's channel order; turn it into the output's.
  if (inCh.a != outCh.a)
    for (int y = 0; y < hgt; ++y) pixel_order::copyReversed(f.dstRow(y), f.dstRow(y), (size_t)w);
  if (!same) tbm_surface_unmap(h->outSurface);
  tbm_surface_unmap(h->inSurface);
  return IMAGE_FILTER_ERROR_NONE;
}

int applyBuffers(_image_filter_s* h) {
  if (!h->inBuffer || !h->outBuffer) {
    dlog_print(DLOG_ERROR, IF_TAG, "image_filter_apply: input or output buffer missing");
    return IMAGE_FILTER_ERROR_INVALID_OPERATION;
  }
  // Rows are packed at width x 4 bytes, which kMaxSide keeps inside int. Input and output share
  // one order, so no conversion follows.
  imgfilter::Frame f{h->inBuffer, h->width * 4, h->outBuffer,         h->width * 4,
                     h->width,    h->height,    imgfilter::kOrderARGB};
  imgfilter::runLook(h->code, f);
  return IMAGE_FILTER_ERROR_NONE;
}

}  // namespace

extern "C" {

int image_filter_create(image_filter_h* filter, int mode) {
  // Only the two modes are accepted. The mode cannot change later, and each input and output
  // setter checks it.
  if (!filter || (mode != IMAGE_FILTER_MODE_BUFFER && mode != IMAGE_FILTER_MODE_SURFACE)) {
    dlog_print(DLOG_ERROR, IF_TAG, "image_filter_create: invalid parameter (mode %d)", mode);
    return IMAGE_FILTER_ERROR_INVALID_PARAMETER;
  }
  // nothrow new turns an allocation failure into OUT_OF_MEMORY instead of an exception.
  _image_filter_s* h = new (std::nothrow) _image_filter_s;
  if (!h) return IMAGE_FILTER_ERROR_OUT_OF_MEMORY;
  h->mode = mode;
  *filter = h;
  return IMAGE_FILTER_ERROR_NONE;
}

int image_filter_destroy(image_filter_h filter) {
  if (!filter) return IMAGE_FILTER_ERROR_INVALID_PARAMETER;
  // Frees only the handle; the buffers and surfaces it pointed to are untouched.
  delete filter;
  return IMAGE_FILTER_ERROR_NONE;
}

int image_filter_set_input_by_tbm_surface(image_filter_h filter, tbm_surface_h surface) {
  if (!filter || !surface) return IMAGE_FILTER_ERROR_INVALID_PARAMETER;
  // Null arguments are reported before a wrong mode, and a later call replaces the surface.
  if (filter->mode != IMAGE_FILTER_MODE_SURFACE) return IMAGE_FILTER_ERROR_INVALID_OPERATION;
  filter->inSurface = surface;
  return IMAGE_FILTER_ERROR_NONE;
}

int image_filter_set_output_by_tbm_surface(image_filter_h filter, tbm_surface_h surface) {
  if (!filter || !surface) return IMAGE_FILTER_ERROR_INVALID_PARAMETER;
  if (filter->mode != IMAGE_FILTER_MODE_SURFACE) return IMAGE_FILTER_ERROR_INVALID_OPERATION;
  filter->outSurface = surface;
  return IMAGE_FILTER_ERROR_NONE;
}

int image_filter_set_input_by_buffer(image_filter_h filter, const unsigned char* buffer, int width,
                                     int height, uint32_t fourcc) {
  // Checks run in order: arguments and the size limit, then mode, then format, so a bad size in
  // surface mode reports INVALID_PARAMETER.
  if (!filter || !buffer || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    dlog_print(DLOG_ERROR, IF_TAG, "image_filter_set_input_by_buffer: invalid parameter (%dx%d)", width,
               height);
    return IMAGE_FILTER_ERROR_INVALID_PARAMETER;
  }
  if (filter->mode != IMAGE_FILTER_MODE_BUFFER) return IMAGE_FILTER_ERROR_INVALID_OPERATION;
  if (fourcc != IMAGE_FILTER_FORMAT_BGRA) {
    dlog_print(DLOG_ERROR, IF_TAG, "image_filter_set_input_by_buffer: unsupported format 0x%08x", fourcc);
    return IMAGE_FILTER_ERROR_NOT_SUPPORTED;
  }
  filter->inBuffer = buffer;
  filter->width = width;
  filter->height = height;
  return IMAGE_FILTER_ERROR_NONE;
}

int image_filter_set_output_by_buffer(image_filter_h filter, unsigned char* buffer) {
  if (!filter || !buffer) return IMAGE_FILTER_ERROR_INVALID_PARAMETER;
  if (filter->mode != IMAGE_FILTER_MODE_BUFFER) return IMAGE_FILTER_ERROR_INVALID_OPERATION;
  filter->outBuffer = buffer;
  return IMAGE_FILTER_ERROR_NONE;
}

int image_filter_set_filter(image_filter_h filter, int code) {
  if (!filter) return IMAGE_FILTER_ERROR_INVALID_PARAMETER;
  // An unknown code leaves the previously set code in place.
  if (!imgfilter::isKnownCode(code)) {
    dlog_print(DLOG_ERROR, IF_TAG, "image_filter_set_filter: unknown filter code %d", code);
    return IMAGE_FILTER_ERROR_NOT_SUPPORTED;
  }
  filter->code = code;
  return IMAGE_FILTER_ERROR_NONE;
}

int image_filter_apply(image_filter_h filter) {
  if (!filter) return IMAGE_FILTER_ERROR_INVALID_PARAMETER;
  // A negative code means set_filter never succeeded on this handle.
  if (filter->code < 0) {
    dlog_print(DLOG_ERROR, IF_TAG, "image_filter_apply: no filter set");
    return IMAGE_FILTER_ERROR_INVALID_OPERATION;
  }
  // Dispatches on the mode fixed at creation; a missing input or output is only found there.
  return filter->mode == IMAGE_FILTER_MODE_SURFACE ? applySurfaces(filter) : applyBuffers(filter);
}

// Returns 1 for a code in kLooks, else 0; it needs no handle.
int image_filter_is_supported(int code) {
  return imgfilter::isKnownCode(code) ? 1 : 0;
}

}  // extern "C"
