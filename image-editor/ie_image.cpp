/*
 * Wraps a filled Evas image in a smart object that shows a photo handed in as raw ARGB pixels,
 * fitted to the screen's long side. smartAdd allocates the shared IeImageSmartData and the inner
 * image, and the move, resize, show, hide and clip callbacks pass straight on to that image.
 * ie_image_file_load_copy chooses one of three paths. Photos no larger in area than the screen are
 * copied in as they are. Moderate reductions are resized into a temporary buffer by loadDirect.
 * Large ones, and GIF or WBMP paths, are rendered on an off-screen buffer canvas by loadByPreload;
 * completePreload copies those pixels in later, from the preloaded callback or an Ecore job. The
 * off-screen canvas and its job are released only through freePreload.
 */
#include "image-editor/ie_image.h"

#include <Ecore.h>
#include <Ecore_Evas.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image-editor/IE_Engine.h"
#include "platform/core/CLyLog.h"

namespace {

constexpr const char* kClassName = "collage-ie-mainimg";
// Data keys on the preload object: the buffer canvas, and the target width and height stored as
// integers cast into pointer values, which completePreload reads back.
constexpr const char* kKeyCanvas = "Ecore_Evas";
constexpr const char* kKeyWidth = "preload_object_width";
constexpr const char* kKeyHeight = "preload_object_height";
// The factor that marks the GIF and WBMP path, where no scale-down applies.
constexpr int kFactorAnimated = 5;

// Allocated with calloc in smartAdd, so every pointer starts null, every flag false and every size
// 0; freed in smartDel.
struct IeImageSmartData {
  Evas_Object* parent;
  Evas_Object* image;
  Evas_Object* preload;   // on its own buffer canvas while a preload runs or waits to be freed
  Ecore_Job* preloadJob;  // completes or frees the preload outside evas callbacks
  // Set once completion has run, so when both the callback and the job fire, only the first one
  // copies.
  bool preloadDone;
  bool preloadStarting;  // setting up the preload: completion waits for the job
  bool loaded;
  // lastW and lastH hold the last size seen by smartResize; shownW and shownH hold the size of the
  // pixels put into the image, and are 0 after an unload.
  int lastW, lastH;
  int shownW, shownH;
  ie_image_resized_cb resizedCb;
  void* resizedData;
};

// Returns null for a null object or one without smart data, logging the miss.
IeImageSmartData* dataOf(Evas_Object* obj) {
  IeImageSmartData* sd = obj ? static_cast<IeImageSmartData*>(evas_object_smart_data_get(obj)) : nullptr;
  if (!sd) LYLOG_E("Failed get data");
  return sd;
}

// Deletes the off-screen object and frees its canvas.
void freePreload(IeImageSmartData* sd) {
  // The job is dropped first, so a pending preloadJob or releaseJob cannot run after the preload
  // object is gone.
  if (sd->preloadJob) {
    ecore_job_del(sd->preloadJob);
    sd->preloadJob = nullptr;
  }
  if (!sd->preload) return;
  // The canvas is found through data stored on the object, so it is read before the object is
  // deleted, and the object goes before its canvas.
  Ecore_Evas* ee = static_cast<Ecore_Evas*>(evas_object_data_get(sd->preload, kKeyCanvas));
  evas_object_del(sd->preload);
  sd->preload = nullptr;
  if (ee) ecore_evas_free(ee);
}

void releaseJob(void* data) {
  IeImageSmartData* sd = static_cast<IeImageSmartData*>(data);
  // A job that has run is already gone, so the field is cleared before freePreload, which would
  // otherwise delete it again.
  sd->preloadJob = nullptr;
  freePreload(sd);
}

// Copies the off-screen canvas's rendered pixels into the visible image.
void completePreload(IeImageSmartData* sd) {
  // No preload object, or one already completed, means there is nothing to copy.
  if (!sd->preload || sd->preloadDone) return;
  sd->preloadDone = true;
  Evas_Object* po = sd->preload;
  Ecore_Evas* ee = static_cast<Ecore_Evas*>(evas_object_data_get(po, kKeyCanvas));
  const int w = (int)(intptr_t)evas_object_data_get(po, kKeyWidth);
  const int h = (int)(intptr_t)evas_object_data_get(po, kKeyHeight);
  if (ee && w > 0 && h > 0) {
    // Draws the canvas into its buffer, so the pixels hold the photo scaled to w x h.
    ecore_evas_manual_render(ee);
    const void* pixels = ecore_evas_buffer_pixels_get(ee);
    if (pixels) {
      evas_object_image_size_set(sd->image, w, h);
      // The pixels are copied, so the buffer can be freed later with its canvas.
      evas_object_image_data_copy_set(sd->image, const_cast<void*>(pixels));
      evas_object_image_data_update_add(sd->image, 0, 0, w, h);
    } else {
      LYLOG_E("preloaded canvas has no pixels");
    }
  }
  evas_object_hide(po);
  // Cancels any preload still running and drops the image source, so the object does no more work
  // before it is freed.
  evas_object_image_preload(po, EINA_TRUE);
  evas_object_image_file_set(po, nullptr, nullptr);
  LYLOG_D("preloaded width is %d , height is %d", w, h);
  // The canvas is freed from a job: this may run inside one of its callbacks.
  if (sd->preloadJob) ecore_job_del(sd->preloadJob);
  sd->preloadJob = ecore_job_add(releaseJob, sd);
}

void onPreloaded(void* data, Evas*, Evas_Object*, void*) {
  IeImageSmartData* sd = static_cast<IeImageSmartData*>(data);
  // Pixels given as data count as preloaded at once, while being set; the
  // copy then waits for the job, so loading always finishes on a later pass
  // of the main loop.
  if (!sd->preloadStarting) completePreload(sd);
}

// The job has run, so the field is cleared; completePreload then schedules releaseJob in the same
// field.
void preloadJob(void* data) {
  IeImageSmartData* sd = static_cast<IeImageSmartData*>(data);
  sd->preloadJob = nullptr;
  completePreload(sd);
}

// Smart class callbacks.

void smartAdd(Evas_Object* obj) {
  IeImageSmartData* sd = static_cast<IeImageSmartData*>(calloc(1, sizeof(IeImageSmartData)));
  // With no smart data set, ie_image_create finds none, deletes the object and returns null.
  if (!sd) {
    LYLOG_E("Failed to alloc memory");
    return;
  }
  // A filled image scales its content to the object's size, so the photo follows the geometry that
  // move and resize set.
  sd->image = evas_object_image_filled_add(evas_object_evas_get(obj));
  evas_object_image_smooth_scale_set(sd->image, EINA_TRUE);
  evas_object_name_set(sd->image, "mImage");
  evas_object_smart_member_add(sd->image, obj);
  evas_object_smart_data_set(obj, sd);
}

void smartDel(Evas_Object* obj) {
  IeImageSmartData* sd = static_cast<IeImageSmartData*>(evas_object_smart_data_get(obj));
  if (!sd) return;
  // Order matters: unload while the image still exists, then free the preload, then the image; the
  // data pointer is cleared before free so later lookups get null.
  if (sd->loaded) ie_image_file_unload(obj);
  freePreload(sd);
  if (sd->image) evas_object_del(sd->image);
  evas_object_smart_data_set(obj, nullptr);
  free(sd);
}

void smartMove(Evas_Object* obj, Evas_Coord x, Evas_Coord y) {
  IeImageSmartData* sd = static_cast<IeImageSmartData*>(evas_object_smart_data_get(obj));
  if (sd) evas_object_move(sd->image, x, y);
}

void smartResize(Evas_Object* obj, Evas_Coord w, Evas_Coord h) {
  IeImageSmartData* sd = static_cast<IeImageSmartData*>(evas_object_smart_data_get(obj));
  if (!sd) return;
  evas_object_resize(sd->image, w, h);
  // The inner image is resized every time, but only a real change marks the object and calls the
  // resize callback; since the sizes start at 0, a first resize to 0 x 0 reports nothing.
  if (w == sd->lastW && h == sd->lastH) return;
  sd->lastW = w;
  sd->lastH = h;
  evas_object_smart_changed(obj);
  if (sd->resizedCb) {
    LYLOG_D("Image object resized");
    sd->resizedCb(sd->resizedData, obj);
  }
}

void smartShow(Evas_Object* obj) {
  IeImageSmartData* sd = static_cast<IeImageSmartData*>(evas_object_smart_data_get(obj));
  if (sd) evas_object_show(sd->image);
}

void smartHide(Evas_Object* obj) {
  IeImageSmartData* sd = static_cast<IeImageSmartData*>(evas_object_smart_data_get(obj));
  if (sd) evas_object_hide(sd->image);
}

void smartClipSet(Evas_Object* obj, Evas_Object* clip) {
  IeImageSmartData* sd = static_cast<IeImageSmartData*>(evas_object_smart_data_get(obj));
  if (sd) evas_object_clip_set(sd->image, clip);
}

void smartClipUnset(Evas_Object* obj) {
  IeImageSmartData* sd = static_cast<IeImageSmartData*>(evas_object_smart_data_get(obj));
  if (sd) evas_object_clip_unset(sd->image);
}

// Runs after evas_object_smart_changed and puts the inner image back on the smart object's
// geometry.
void smartCalculate(Evas_Object* obj) {
  IeImageSmartData* sd = static_cast<IeImageSmartData*>(evas_object_smart_data_get(obj));
  if (!sd) return;
  Evas_Coord x, y, w, h;
  evas_object_geometry_get(obj, &x, &y, &w, &h);
  evas_object_move(sd->image, x, y);
  evas_object_resize(sd->image, w, h);
}

Evas_Smart* smartClass() {
  // The class is built once; sc is static because the Evas_Smart keeps using it.
  static Evas_Smart* smart = nullptr;
  if (!smart) {
    static Evas_Smart_Class sc = EVAS_SMART_CLASS_INIT_NAME_VERSION(kClassName);
    sc.add = smartAdd;
    sc.del = smartDel;
    sc.move = smartMove;
    sc.resize = smartResize;
    sc.show = smartShow;
    sc.hide = smartHide;
    sc.clip_set = smartClipSet;
    sc.clip_unset = smartClipUnset;
    sc.calculate = smartCalculate;
    smart = evas_smart_class_new(&sc);
  }
  return smart;
}

// Matches the extension anywhere in the path, in all-lower or all-upper case only: "x.gif.png"
// matches, "x.Gif" does not.
bool isAnimatedFormat(const char* path) {
  return strstr(path, ".gif") || strstr(path, ".GIF") || strstr(path, ".wbmp") || strstr(path, ".WBMP");
}

// Scale-down factor from the source long side s and the fitted long side l.
int scaleFactor(long long s, long long l) {
  // For s = 3000 and l = 1280: 3000 > 2560 but 3000 <= 3840, so 2; for s = 4000: 4000 > 3840 and
  // 4000 <= 5120, so 3.
  if (s <= 2 * l) return 1;
  if (s <= 3 * l) return 2;
  if (s <= 4 * l) return 3;
  return 4;
}

// Resizes the caller's w x h pixels into an iw x ih buffer with IEL_resize_image, copies that into
// the visible image and frees the buffer.
bool loadDirect(IeImageSmartData* sd, const void* pixels, int w, int h, int iw, int ih, int factor) {
  // The visible image is sized straight from the caller's pixels: they are
  // what the image would hold, so no full-size copy is made first.
  evas_object_image_load_orientation_set(sd->image, EINA_TRUE);
  evas_object_image_load_scale_down_set(sd->image, factor);
  LYLOG_D("loaded image width: %d, height: %d", w, h);
  IeImageInfo src{w, h, IE_FORMAT_ARGB8888, static_cast<unsigned char*>(const_cast<void*>(pixels))};
  // Four bytes per ARGB pixel; the count is taken in size_t.
  IeImageInfo inter{iw, ih, IE_FORMAT_ARGB8888,
                    static_cast<unsigned char*>(calloc((size_t)iw * (size_t)ih, 4))};
  // On failure nothing new is shown and the caller leaves loaded false.
  if (!inter.pbBuf) {
    LYLOG_E("inter.pbBuf is null ,Calloc failed");
    return false;
  }
  IEL_resize_image(&src, &inter);
  evas_object_image_size_set(sd->image, iw, ih);
  evas_object_image_data_copy_set(sd->image, inter.pbBuf);
  evas_object_image_data_update_add(sd->image, 0, 0, iw, ih);
  free(inter.pbBuf);
  sd->shownW = iw;
  sd->shownH = ih;
  return true;
}

// Puts the w x h pixels on an image filling an iw x ih buffer canvas; nothing reaches sd->image
// until completePreload runs.
bool loadByPreload(IeImageSmartData* sd, const void* pixels, int w, int h, int iw, int ih, int factor) {
  // The canvas is made at the size it renders at; the photo is scaled onto it.
  Ecore_Evas* ee = ecore_evas_buffer_new(iw, ih);
  if (!ee) {
    LYLOG_E("could not create the off-screen canvas %dx%d", iw, ih);
    return false;
  }
  // While set, onPreloaded ignores an immediate preloaded event raised while the data is being
  // set.
  sd->preloadStarting = true;
  Evas_Object* po = evas_object_image_filled_add(ecore_evas_get(ee));
  evas_object_image_load_orientation_set(po, EINA_TRUE);
  evas_object_data_set(po, kKeyCanvas, ee);
  evas_object_event_callback_add(po, EVAS_CALLBACK_IMAGE_PRELOADED, onPreloaded, sd);
  evas_object_image_smooth_scale_set(po, EINA_TRUE);
  evas_object_image_size_set(po, w, h);
  evas_object_image_data_copy_set(po, const_cast<void*>(pixels));
  const Evas_Load_Error err = evas_object_image_load_error_get(po);
  if (err != EVAS_LOAD_ERROR_NONE)
    LYLOG_E("could not load image. error string is \"%s\"\n", evas_load_error_str(err));
  // The fill covers the whole canvas, so the full photo is scaled into iw x ih.
  evas_object_image_fill_set(po, 0, 0, iw, ih);
  evas_object_move(po, 0, 0);
  evas_object_resize(po, iw, ih);
  ecore_evas_resize(ee, iw, ih);
  // The animated factor 5 leaves the scale-down unset; factors 3 and 4 are applied.
  if (factor != kFactorAnimated) evas_object_image_load_scale_down_set(po, factor);
  evas_object_data_set(po, kKeyWidth, (void*)(intptr_t)iw);
  evas_object_data_set(po, kKeyHeight, (void*)(intptr_t)ih);
  evas_object_show(po);
  // Stored before the preload starts, as completePreload does nothing without it.
  sd->preload = po;
  sd->preloadDone = false;
  evas_object_image_preload(po, EINA_FALSE);
  sd->preloadStarting = false;
  // Evas may report no preload at all for pixels given as data: the job
  // finishes the copy on the next loop pass unless the callback came first.
  sd->preloadJob = ecore_job_add(preloadJob, sd);
  // The shown size is recorded now, although the pixels arrive on a later loop pass.
  sd->shownW = iw;
  sd->shownH = ih;
  LYLOG_D("iw width: %d, height: %d, scale_factor: %d", iw, ih, factor);
  return true;
}

}  // namespace

Evas_Object* ie_image_create(Evas_Object* parent, bool withGestures) {
  if (!parent) {
    LYLOG_E("no parent");
    return nullptr;
  }
  // The flag changes nothing but this warning.
  if (withGestures) LYLOG_W("gestures are handled by the edit view; created without");
  // smartAdd runs inside this call; if its allocation failed, there is no smart data and the
  // object is deleted.
  Evas_Object* obj = evas_object_smart_add(evas_object_evas_get(parent), smartClass());
  IeImageSmartData* sd = obj ? static_cast<IeImageSmartData*>(evas_object_smart_data_get(obj)) : nullptr;
  if (!sd) {
    if (obj) evas_object_del(obj);
    return nullptr;
  }
  sd->parent = parent;
  evas_object_name_set(obj, "Image");
  return obj;
}

bool ie_image_file_load_copy(Evas_Object* obj, const char* path, const void* pixels, int w, int h, int sw,
                             int sh) {
  IeImageSmartData* sd = dataOf(obj);
  if (!sd) return false;
  if (!path || !pixels) {
    LYLOG_E("Invalid image");
    return false;
  }
  LYLOG_D("Source image width: %d, height: %d, Screen width: %d, height: %d", w, h, sw, sh);
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) {
    LYLOG_E("Invalid image");
    return false;
  }
  // A second load replaces the photo: the first one's pixels and any
  // off-screen preload go.
  if (sd->loaded || sd->preload) {
    ie_image_file_unload(obj);
    freePreload(sd);
  }
  // The photo's long side is fitted to the screen's long side with the aspect kept: 4000 x 3000 on
  // a 720 x 1280 screen gives iw = 1280 and ih = 3000 * 1280 / 4000 = 960.
  const long long t = sw > sh ? sw : sh;
  int iw, ih;
  if (w > h) {
    iw = (int)t;
    ih = (int)((long long)h * t / w);
  } else {
    ih = (int)t;
    iw = (int)((long long)w * t / h);
  }
  // A very thin photo can round to 0, e.g. 5000 x 1 fitted to 1280 gives ih = 0, raised to 1.
  if (iw < 1) iw = 1;
  if (ih < 1) ih = 1;
  LYLOG_D("fix size to screen iw: %d, ih: %d", iw, ih);

  bool ok;
  // Compares areas: 800 x 600 = 480000 fits within 720 x 1280 = 921600 and is shown at its own
  // size, unscaled.
  if ((long long)w * h <= (long long)sw * sh) {
    evas_object_image_load_orientation_set(sd->image, EINA_TRUE);
    evas_object_image_size_set(sd->image, w, h);
    evas_object_image_data_copy_set(sd->image, const_cast<void*>(pixels));
    evas_object_image_data_update_add(sd->image, 0, 0, w, h);
    sd->shownW = w;
    sd->shownH = h;
    LYLOG_D("under screen size image  width: %d, height: %d", w, h);
    ok = true;
  } else {
    const long long longSide = w > h ? w : h;
    const long long fitted = w > h ? iw : ih;
    // For 4000 x 3000 fitted to 1280 the factor is 3, so the preload path runs; for 3000 x 2000 it
    // is 2, so loadDirect runs.
    const int factor = isAnimatedFormat(path) ? kFactorAnimated : scaleFactor(longSide, fitted);
    ok = factor >= 3 ? loadByPreload(sd, pixels, w, h, iw, ih, factor)
                     : loadDirect(sd, pixels, w, h, iw, ih, factor);
  }
  // On failure loaded stays false and the object stays hidden by the earlier unload, if one ran.
  if (!ok) return false;
  sd->loaded = true;
  // Marks the object changed, so smartCalculate places the inner image.
  evas_object_smart_changed(obj);
  evas_object_show(obj);
  return true;
}

void ie_image_set_resized_callback(Evas_Object* obj, ie_image_resized_cb callback, void* data) {
  IeImageSmartData* sd = dataOf(obj);
  if (!sd) return;
  // Called from smartResize on each real size change; a null callback turns it off.
  sd->resizedCb = callback;
  sd->resizedData = data;
}

Evas_Object* ie_image_internal_image_get(Evas_Object* obj) {
  IeImageSmartData* sd = dataOf(obj);
  return sd ? sd->image : nullptr;
}

void ie_image_geometry_get(Evas_Object* obj, int* x, int* y, int* w, int* h) {
  IeImageSmartData* sd = dataOf(obj);
  if (!sd) return;
  evas_object_geometry_get(sd->image, x, y, w, h);
}

void* ie_image_internal_buffer_get(Evas_Object* obj) {
  IeImageSmartData* sd = dataOf(obj);
  // Asks for the pixels for writing.
  return sd ? evas_object_image_data_get(sd->image, EINA_TRUE) : nullptr;
}

// Leaves any preload in place; ie_image_file_load_copy and smartDel free it separately.
void ie_image_file_unload(Evas_Object* obj) {
  IeImageSmartData* sd = dataOf(obj);
  if (!sd) return;
  // A 1 x 1 image frees the pixels evas held for the photo.
  evas_object_image_size_set(sd->image, 1, 1);
  sd->loaded = false;
  sd->shownW = 0;
  sd->shownH = 0;
  evas_object_hide(obj);
}

bool ie_image_is_loaded(Evas_Object* obj) {
  IeImageSmartData* sd = dataOf(obj);
  return sd && sd->loaded;
}

bool ie_image_preload_pending(Evas_Object* obj) {
  IeImageSmartData* sd = dataOf(obj);
  // True from loadByPreload until completePreload has run.
  return sd && sd->preload && !sd->preloadDone;
}

void ie_image_shown_size_get(Evas_Object* obj, int* w, int* h) {
  IeImageSmartData* sd = dataOf(obj);
  // Null out-pointers are skipped; without smart data both sizes read as 0.
  if (w) *w = sd ? sd->shownW : 0;
  if (h) *h = sd ? sd->shownH : 0;
}
