// The image preview object: fitted sizes, the direct and off-screen paths,
// resize callback, buffer access, unload and deletion during a preload.
#include <Ecore_Evas.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image-editor/IE_Engine.h"
#include "image-editor/ie_image.h"
#include "tests/imageeditor/EffectTestImages.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;

namespace {

// The screen size passed to every load; its longer side, 1280, is the side that large photos are
// fitted to.
constexpr int kScreenW = 720, kScreenH = 1280;

// Counts the live Ecore_Evas canvases, so that the extra canvas of an off-screen render shows up
// as one more than before. The returned list is freed here.
int canvasCount() {
  Eina_List* l = ecore_evas_ecore_evas_list_get();
  const int n = (int)eina_list_count(l);
  eina_list_free(l);
  return n;
}

// Builds a one-colour image by copying the same 32-bit value into each pixel in native byte order,
// which matches how shown() reads it back.
std::vector<uint8_t> flat(int w, int h, uint32_t argb) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) memcpy(&px[i], &argb, 4);
  return px;
}

// Each test gets a window of screen size and a fresh preview object. TearDown deletes obj only
// when the test has not already done so and set it to null.
class ImagePreview : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureElm();
    // Windows of earlier tests are freed on a later loop pass; let them go
    // so that counting canvases sees only this test's.
    runMainLoop(0.05);
    win = createTestWindow(kScreenW, kScreenH);
    obj = ie_image_create(win, false);
    ASSERT_NE(obj, nullptr);
  }
  void TearDown() override {
    if (obj) evas_object_del(obj);
    evas_object_del(win);
  }
  // Loads a copy of px with the fixed screen size; the result is false when the input is refused.
  bool load(const std::string& path, const std::vector<uint8_t>& px, int w, int h) {
    return ie_image_file_load_copy(obj, path.c_str(), px.data(), w, h, kScreenW, kScreenH);
  }
  std::pair<int, int> imageSize() {
    int w = 0, h = 0;
    evas_object_image_size_get(ie_image_internal_image_get(obj), &w, &h);
    return {w, h};
  }
  // Reads pixel i of the displayed buffer as one 32-bit word.
  uint32_t shown(int i) { return static_cast<const uint32_t*>(ie_image_internal_buffer_get(obj))[i]; }

  Evas_Object* win = nullptr;
  Evas_Object* obj = nullptr;
};

}  // namespace

TEST_F(ImagePreview, APhotoNoLargerThanTheScreenIsShownAsItIsAndReloadsReplace) {
  EXPECT_FALSE(ie_image_is_loaded(obj));
  const auto px = effects_test::makeImage(600, 400, 2);
  ASSERT_TRUE(load("/photos/a.jpg", px, 600, 400));
  EXPECT_TRUE(ie_image_is_loaded(obj) && evas_object_visible_get(obj) && !ie_image_preload_pending(obj));
  // 600 by 400 is no larger than the screen, so it is kept at its own size and its bytes are shown
  // unchanged.
  EXPECT_EQ(imageSize(), std::pair(600, 400));
  EXPECT_EQ(memcmp(ie_image_internal_buffer_get(obj), px.data(), px.size()), 0);
  ie_image_file_unload(obj);  // unload hides and clears
  EXPECT_FALSE(ie_image_is_loaded(obj) || evas_object_visible_get(obj));
  ASSERT_TRUE(load("/p/a.jpg", flat(100, 50, 0xff010203), 100, 50));
  // A second load replaces the first: the size and colour are now those of the GIF.
  ASSERT_TRUE(load("/p/b.gif", flat(60, 80, 0xff040506), 60, 80));
  EXPECT_EQ(imageSize(), std::pair(60, 80));
  EXPECT_EQ(shown(0), 0xff040506u);
  EXPECT_FALSE(ie_image_preload_pending(obj));
}

// Up to three times the fitted side: resized directly (bilinear); beyond,
// and for any GIF or WBMP larger than the screen, rendered off screen.
TEST_F(ImagePreview, LargerPhotosAreFittedToTheLongerScreenSideDirectlyOrOffScreen) {
  const auto px = effects_test::makeImage(2000, 1000, 3);
  ASSERT_TRUE(load("/photos/b.jpg", px, 2000, 1000));
  // The longer side 2000 becomes 1280 and 1000 becomes 1000*1280/2000 = 640. Since 2000 is within
  // 3*1280, the resize is direct and nothing is left pending.
  EXPECT_EQ(imageSize(), std::pair(1280, 640));
  EXPECT_FALSE(ie_image_preload_pending(obj));
  std::vector<uint8_t> expect((size_t)1280 * 640 * 4), in = px;
  IeImageInfo s{2000, 1000, 9, in.data()}, d{1280, 640, 9, expect.data()};
  // The reference bytes come from IEL_resize_image at the same target size, and the preview must
  // match them byte for byte.
  IEL_resize_image(&s, &d);
  EXPECT_EQ(memcmp(ie_image_internal_buffer_get(obj), expect.data(), expect.size()), 0);
  ASSERT_TRUE(load("/photos/c.jpg", flat(1000, 3000, 0xff336699), 1000, 3000));
  // Here height is the longer side: 3000 becomes 1280, and 1000*1280/3000 = 426.67 truncates to
  // 426.
  EXPECT_EQ(imageSize(), std::pair(426, 1280));
  EXPECT_FALSE(ie_image_preload_pending(obj));

  const int before = canvasCount();
  // 4000 and 6000 exceed 3*1280 = 3840; the GIF and WBMP files, in either letter case, are over
  // 1280 wide. Every case takes the off-screen path.
  for (auto [path, w, h] : {std::tuple{"/photos/wide.jpg", 4000, 1000},
                            {"/p/wider.jpg", 6000, 1000},
                            {"/p/a.gif", 1500, 1000},
                            {"/p/b.GIF", 1500, 1000},
                            {"/p/c.wbmp", 1500, 1000},
                            {"/p/d.WBMP", 1500, 1000}}) {
    ASSERT_TRUE(load(path, flat(w, h, 0xff20a060), w, h)) << path;
    EXPECT_TRUE(ie_image_preload_pending(obj)) << path;
    EXPECT_EQ(canvasCount(), before + 1);
    int sw = 0, sh = 0;
    ie_image_shown_size_get(obj, &sw, &sh);
    // The shown size is known before rendering ends, for example 4000x1000 gives 1280x320 and
    // 1500x1000 gives 1280x853.
    EXPECT_EQ(std::pair(sw, sh), std::pair(1280, 1280 * h / w)) << path;
    ASSERT_TRUE(runMainLoopUntil([&] { return !ie_image_preload_pending(obj); }, 5.0));
    EXPECT_EQ(imageSize(), std::pair(sw, sh));
    // The rendered copy of a flat photo is the same colour.
    EXPECT_EQ(shown(0), 0xff20a060u) << path;
    // The centre pixel, at row sh/2 and column sw/2.
    EXPECT_EQ(shown(sw / 2 + sh / 2 * sw), 0xff20a060u) << path;
    // The off-screen canvas is freed once its pixels are copied.
    EXPECT_TRUE(runMainLoopUntil([&] { return canvasCount() == before; }, 2.0));
  }
  // Deleted during a preload: the off-screen canvas goes with it, nothing left to fire.
  ASSERT_TRUE(load("/p/huge.jpg", flat(5000, 1200, 0xff102030), 5000, 1200));
  ASSERT_TRUE(ie_image_preload_pending(obj));
  // obj is set to null straight after the delete so that TearDown does not delete it a second
  // time.
  evas_object_del(obj);
  obj = nullptr;
  // The canvas is gone at once on deletion, and still gone after a loop pass in which a stale
  // callback could have run.
  EXPECT_EQ(canvasCount(), before);
  runMainLoop(0.1);
  EXPECT_EQ(canvasCount(), before);
}

TEST_F(ImagePreview, ResizeCallbackOnlyOnChangesAndBadInputIsRefused) {
  int calls = 0;
  ie_image_set_resized_callback(
      obj, [](void* data, Evas_Object*) { ++*static_cast<int*>(data); }, &calls);
  // The second resize to 300 changes nothing, so only 300 and 301 count and calls ends at 2.
  for (int w : {300, 300, 301}) evas_object_resize(obj, w, 200);
  EXPECT_EQ(calls, 2);
  evas_object_move(obj, 10, 20);
  int x, y, w, h;
  ie_image_geometry_get(obj, &x, &y, &w, &h);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{10, 20, 301, 200}));

  const auto px = flat(10, 10, 0);
  // Refused in turn: a null path, null pixels, a zero width and a zero screen size. Nothing
  // becomes loaded.
  EXPECT_FALSE(ie_image_file_load_copy(obj, nullptr, px.data(), 10, 10, kScreenW, kScreenH));
  EXPECT_FALSE(ie_image_file_load_copy(obj, "/p/a.jpg", nullptr, 10, 10, kScreenW, kScreenH));
  EXPECT_FALSE(ie_image_file_load_copy(obj, "/p/a.jpg", px.data(), 0, 10, kScreenW, kScreenH));
  EXPECT_FALSE(ie_image_file_load_copy(obj, "/p/a.jpg", px.data(), 10, 10, 0, 0));
  EXPECT_FALSE(ie_image_is_loaded(obj));
  // Not a preview object.
  Evas_Object* rect = evas_object_rectangle_add(evas_object_evas_get(win));
  // A plain rectangle is not a preview object: the load is refused, both getters return null, and
  // unload leaves it alone.
  EXPECT_FALSE(ie_image_file_load_copy(rect, "/p/a.jpg", px.data(), 10, 10, kScreenW, kScreenH));
  EXPECT_EQ(ie_image_internal_image_get(rect), nullptr);
  EXPECT_EQ(ie_image_internal_buffer_get(rect), nullptr);
  ie_image_file_unload(rect);
  evas_object_del(rect);
  EXPECT_EQ(ie_image_create(nullptr, false), nullptr);
}
