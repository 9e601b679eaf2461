// The collage control: view size, crops, save size, change notifications,
// partial redraws against full ones, photo changes and save failures (the
// saved picture itself: AllLayoutsTest).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app-assist/WWindowController.h"
#include "codec/Bitmap.h"
#include "codec/BitmapFactory.h"
#include "common/CLyCairoCanvas.h"
#include "common/CLyEvent.h"
#include "common/ILyEventListener.h"
#include "control/CLyMultiGrid.h"
#include "control/CLyMultiGridSaver.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/media_content.h"
#include "tests/canvas/MultiGridTestPeer.h"
#include "tests/support/TestSupport.h"

using pictavo::test::LogCapture;
using pictavo::test::TempDir;
using Peer = CLyMultiGridTestPeer;

namespace {

// A w x h bitmap whose pixel i is pixel(x, y).
template <typename F>
Bitmap* bitmapOf(int w, int h, F pixel) {
  Bitmap* b = BitmapFactory::createBitmap(w, h, BITMAP_FORMAT_BGRA);
  auto* p = reinterpret_cast<uint32_t*>(b->getPixels());
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) p[y * w + x] = pixel(x, y);
  return b;
}
Bitmap* solid(int w, int h, uint32_t argb) {
  return bitmapOf(w, h, [argb](int, int) { return argb; });
}

CLyMultiGridSrcItem* itemOf(Bitmap* b) {
  auto* item = new CLyMultiGridSrcItem();
  item->setBitmap(b, true);
  return item;
}

// The canvas pixels (premultiplied ARGB words) of a control.
std::vector<uint32_t> pixelsOf(CLyMultiGrid* g) {
  cairo_surface_t* s = Peer::impl(g)->canvas->getSurface();
  cairo_surface_flush(s);
  const auto* d = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
  return std::vector<uint32_t>(d,
                               d + cairo_image_surface_get_stride(s) / 4 * cairo_image_surface_get_height(s));
}

// Draws with the canvas copying (SOURCE), as a handler drag does.
void copying(CLyMultiGrid* g, void (*draw)(CLyMultiGrid*)) {
  cairo_t* cr = Peer::impl(g)->canvas->getContext();
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  draw(g);
  cairo_restore(cr);
}

// The crop's shape matches its cell's within 2%.
::testing::AssertionResult cropFitsCell(const CLyRectangle* c, const CLyFloatRectangle& d) {
  if (c && std::fabs((double)d.x2 / d.y2 - (double)(c->w - c->x) / (c->h - c->y)) <= 0.02)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "crop does not fit its cell";
}

class MultiGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pictavo::test::ensureElm();
    mWindow = new app_assist::WWindowController("multigrid-test");
    ASSERT_TRUE(mWindow->precreate());
    mParent = mWindow->getBaseLayout() ? mWindow->getBaseLayout() : mWindow->getEvasObj();
  }
  void TearDown() override {
    mCells.clear(true);
    mItems.clear(true);
    mWindow->destroy();
  }
  // An on-screen (or save-mode) control over mCells and mItems, created and refreshed.
  CLyMultiGrid* makeGrid(int w, int h, bool saveMode, int margin = -1, int roundness = -1) {
    auto* g = new CLyMultiGrid(&mCells, &mItems, w, h);
    g->setSaveMode(saveMode);
    g->setUseGl(false);
    EXPECT_TRUE(g->prepare(mWindow->getEvasObj(), mParent));
    EXPECT_TRUE(g->create(mParent, nullptr));
    g->refresh();
    if (margin >= 0) g->setBorderMarginValue(margin);
    if (roundness >= 0) g->setBorderRoundnessValue(roundness);
    return g;
  }
  void addCell(float l, float t, float r, float b) { mCells.addItem(new CLyFloatRectangle(l, t, r, b)); }
  // Red and blue photos side by side.
  void twoSideBySide(int w = 800, int h = 600) {
    addCell(0, 0, 0.5f, 1);
    addCell(0.5f, 0, 1, 1);
    mItems.add(itemOf(solid(w, h, 0xFFFF0000u)));
    mItems.add(itemOf(solid(w, h, 0xFF0000FFu)));
  }
  CLySaveResult saveCollage(const std::string& path, CLyMultiGridSrcItemList* items = nullptr) {
    CLyMultiGridSaveRequest r;
    r.cells = &mCells;
    r.items = items ? items : &mItems;
    r.margin = 4;
    r.roundness = 4;
    return CLyMultiGridSaver::save(mWindow->getEvasObj(), mParent, r, path).result;
  }

  app_assist::WWindowController* mWindow = nullptr;
  Evas_Object* mParent = nullptr;
  CLyMultiGridDrawRectList mCells;
  CLyMultiGridSrcItemList mItems;
};

}  // namespace

// The collage is the largest rectangle of the ratio, centred; a crop stretched
// to its cell's shape keeps its width or its height and its corner.
TEST_F(MultiGridTest, ViewSizeFitsTheRatioAndCentresAndCropsTakeTheirCellsShape) {
  auto* g = new CLyMultiGrid(&mCells, &mItems, 720, 1000);
  g->setSaveMode(true);
  auto area = [&] {
    return CLyRectangle(mCells.getOffsetX(), mCells.getOffsetY(), mCells.getWidth(), mCells.getHeight());
  };
  g->setViewSize(LY_RATIO_1_1, 720, 1000);
  EXPECT_EQ(CLyRectangle(0, 140, 720, 720), *g->getCollageRect());
  EXPECT_EQ(CLyRectangle(0, 140, 720, 720), area());
  g->setViewSize(LY_RATIO_9_16, 720, 1000);  // 562.5 x 1000 at x = 78.75
  EXPECT_EQ(CLyRectangle(78, 0, 562, 1000), area());
  g->setViewSize(LY_RATIO_3_4, 0, 0);  // a zero view counts as 1 x 1 and never divides by zero
  EXPECT_GE(mCells.getWidth(), 0);
  CLyRectangle out;
  ASSERT_TRUE(
      Peer::calculateRectSize(g, CLyRectangle(0, 0, 1000, 750), CLyFloatRectangle(0, 0, 300, 300), out));
  EXPECT_EQ(CLyRectangle(0, 0, 1000, 1000), out);
  ASSERT_TRUE(
      Peer::calculateRectSize(g, CLyRectangle(10, 20, 610, 820), CLyFloatRectangle(5, 5, 400, 200), out));
  EXPECT_EQ(CLyRectangle(10, 20, 1610, 820), out);
  EXPECT_FALSE(Peer::calculateRectSize(g, CLyRectangle(5, 5, 5, 50), CLyFloatRectangle(0, 0, 10, 10), out));
  EXPECT_FALSE(Peer::calculateRectSize(g, CLyRectangle(0, 0, 50, 50), CLyFloatRectangle(0, 0, 0, 10), out));
  g->destroy();
}

// The photo of the largest area sets the size, not the longest side of any.
TEST_F(MultiGridTest, SaveSizeFollowsTheLargestPhotoAndTheLimit) {
  int w = 0, h = 0;
  ASSERT_TRUE(
      CLyMultiGrid::computeSaveSize({{480, 1920}, {1080, 1440}, {1440, 1080}}, LY_RATIO_1_1, 2000, w, h));
  EXPECT_EQ(std::pair(1440, 1440), std::pair(w, h));
  mItems.add(itemOf(solid(720, 540, 0xFF000000u)));
  mItems.add(itemOf(solid(720, 960, 0xFF000000u)));
  for (auto c : {std::tuple{LY_RATIO_3_4, 2000, 960, 1280},
                 {LY_RATIO_1_1, 500, 500, 500},
                 {LY_RATIO_9_16, 2000, 960, 1706}}) {
    ASSERT_TRUE(CLyMultiGrid::computeSaveSize(&mItems, std::get<0>(c), std::get<1>(c), w, h));
    EXPECT_EQ(std::pair(std::get<2>(c), std::get<3>(c)), std::pair(w, h));
  }
  CLyMultiGridSrcItemList empty;
  EXPECT_FALSE(CLyMultiGrid::computeSaveSize(&empty, LY_RATIO_1_1, 2000, w, h));
}

// Crops fit their cells, inside the photo, and a save leaves them alone;
// changes notify once, the same values again redraw nothing, and the hidden
// save control never notifies.
TEST_F(MultiGridTest, ScreenCropsFitTheirCellsAndChangesNotifyOnce) {
  twoSideBySide(800, 600);
  auto* g = makeGrid(720, 1000, false);
  for (int i = 0; i < 2; i++) {
    const CLyRectangle* c = mItems.get(i)->getSrcRect();
    EXPECT_TRUE(cropFitsCell(c, mCells.get(i))) << i;
    EXPECT_TRUE(c->x >= 0 && c->y >= 0 && c->w <= 800 && c->h <= 600) << i;
  }
  const CLyRectangle before = *mItems.get(0)->getSrcRect();
  TempDir dir;
  ASSERT_EQ(CLySaveResult::SAVED, saveCollage(dir.file("a.jpg")));
  EXPECT_EQ(before, *mItems.get(0)->getSrcRect());
  std::vector<std::pair<bool, bool>> calls;
  auto record = [&](bool changed, bool selected) { calls.emplace_back(changed, selected); };
  g->setChangeCallback(record);
  LogCapture log;
  g->setBorderMarginValue(3);
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(std::pair(true, false), calls[0]);
  EXPECT_EQ(3, mCells.getSpacingStep());
  log.clear();
  g->setBorderMarginValue(3);
  EXPECT_FALSE(log.contains("marginValue") || log.contains("count: 0"));
  g->setBorderRoundnessValue(2);
  g->setBorderRoundnessValue(2);
  EXPECT_EQ(2, mCells.getRoundStep());
  g->setBackgroundColor(CLyRectangle(255, 255, 255, 255));  // the default: no change
  g->setBackgroundColor(CLyRectangle(10, 20, 30, 255));
  EXPECT_EQ(CLyRectangle(10, 20, 30, 255), g->getBackgroundColor());
  g->setLayoutIndex(0);
  g->setViewRatio(LY_RATIO_9_16, true);
  EXPECT_EQ(LY_RATIO_9_16, g->getRatio());
  EXPECT_EQ(5u, calls.size());
  g->destroy();
  auto* hidden = makeGrid(800, 800, true);
  hidden->setChangeCallback(record);
  hidden->setBorderMarginValue(4);
  hidden->notifyChanged(true);
  EXPECT_EQ(5u, calls.size());
  hidden->destroy();
}

// A divider drag redraws with the canvas copying and the cheap filter,
// wiping only what no photo paints over: after every step the canvas must
// hold exactly what clearing it and drawing every cell gives.
TEST_F(MultiGridTest, CopyingPartialRedrawsEqualAFullRedraw) {
  auto noise = [](uint32_t seed) {
    return [seed](int x, int y) { return 0xFF000000u | ((uint32_t)(x * 7919 + y * 104729) * seed >> 8); };
  };
  addCell(0, 0, 0.5f, 0.5f);
  addCell(0.5f, 0, 1, 0.5f);
  addCell(0, 0.5f, 1, 1);
  mItems.add(itemOf(bitmapOf(400, 300, noise(2654435761u))));
  mItems.add(itemOf(bitmapOf(300, 400, noise(40503u))));
  mItems.add(itemOf(bitmapOf(500, 250, noise(2246822519u))));
  auto* g = makeGrid(601, 601, true, 3, 11);  // odd size: cells get fractional edges
  Peer::impl(g)->canvas->setFilter(CAIRO_FILTER_FAST);
  Peer::draw(g);
  for (auto s : {std::pair{0.37f, 0.55f}, {0.61f, 0.43f}, {0.44f, 0.71f}, {0.52f, 0.29f}, {0.52f, 0.29f}}) {
    mCells.getItem(0)->x2 = mCells.getItem(1)->x1 = s.first;
    mCells.getItem(0)->y2 = mCells.getItem(1)->y2 = mCells.getItem(2)->y1 = s.second;
    copying(g, Peer::drawGridImages);
    const std::vector<uint32_t> partial = pixelsOf(g);
    copying(g, Peer::updateGridImages);  // clears, then draws every cell with its crop
    EXPECT_TRUE(partial == pixelsOf(g)) << "divider at " << s.first << ", " << s.second;
  }
  LogCapture log;
  Peer::drawGridImages(g);  // nothing moved: nothing is redrawn
  EXPECT_EQ(3u, log.count("Same Rect"));
  g->destroy();
}

// During a handler drag a cell whose scale holds keeps (or moves) its pixels
// and draws only what is new. Step by step the canvas must match a control
// that draws everything afresh: the same shapes (alpha) exactly, and colours
// within a texel of smooth photos.
TEST_F(MultiGridTest, ReusedPixelsMatchAFreshDrawing) {
  auto gradient = [](int w, int h, int shift) {
    return bitmapOf(w, h, [=](int x, int y) {
      return 0xFF000000u | (uint32_t)(x * 255 / w) << 16 | (uint32_t)(y * 255 / h) << 8 |
             (uint32_t)((x + y + shift) * 255 / (w + h + shift));
    });
  };
  addCell(0, 0, 0.5f, 1);
  addCell(0.5f, 0, 1, 1);
  mItems.add(itemOf(gradient(500, 600, 0)));  // portrait crops: they keep their height
  mItems.add(itemOf(gradient(520, 640, 40)));
  auto* reusing = makeGrid(601, 601, true, 3, 11);
  auto* fresh = makeGrid(601, 601, true, 3, 11);
  for (CLyMultiGrid* g : {reusing, fresh}) Peer::impl(g)->canvas->setFilter(CAIRO_FILTER_FAST);
  LogCapture log;
  for (float divider : {0.45f, 0.40f, 0.48f, 0.57f, 0.53f, 0.53f, 0.31f}) {
    mCells.getItem(0)->x2 = mCells.getItem(1)->x1 = divider;
    Peer::impl(reusing)->reusePixels = true;
    copying(reusing, Peer::drawGridImages);
    Peer::impl(reusing)->reusePixels = false;
    copying(fresh, Peer::updateGridImages);
    const std::vector<uint32_t> a = pixelsOf(reusing), b = pixelsOf(fresh);
    ASSERT_EQ(a.size(), b.size());
    size_t wrong = 0;
    for (size_t i = 0; i < a.size(); i++) {
      bool bad = (a[i] >> 24) != (b[i] >> 24);
      for (int c = 0; c < 24; c += 8)
        bad = bad || std::abs((int)(a[i] >> c & 255) - (int)(b[i] >> c & 255)) > 3;
      wrong += bad;
    }
    EXPECT_EQ(0u, wrong) << "divider at " << divider;
  }
  EXPECT_GT(log.count("Reuse pixels of cell"), 4u) << "the steps kept pixels";
  reusing->destroy();
  fresh->destroy();
}

TEST_F(MultiGridTest, PhotoChangesRotateCloneAndBadInput) {
  twoSideBySide(800, 600);
  auto* g = makeGrid(800, 800, false);
  int calls = 0;
  g->setChangeCallback([&](bool, bool) { calls++; });
  // A new bitmap for one cell repaints that cell only.
  mItems.get(0)->setBitmap(solid(800, 600, 0xFF00FF00u), true);
  Peer::updateImage(g, 0, mCells.get(0), true);  // the old surface wrapped the freed pixels
  const std::vector<uint32_t> px = pixelsOf(g);
  const CLyRectangle* area = g->getCollageRect();
  EXPECT_EQ(0xFF00FF00u, px[area->h / 2 * area->w + area->w / 4]);
  EXPECT_EQ(0xFF0000FFu, px[area->h / 2 * area->w + area->w * 3 / 4]);
  g->updateBitmap(nullptr, 0, false);
  g->updateBitmap(solid(10, 10, 0xFF000000u), 7, false);  // dropped, not leaked
  EXPECT_EQ(nullptr, g->clone(-1));                       // nothing selected
  Peer::impl(g)->currentIndex = 1;
  std::unique_ptr<Bitmap> copy(g->clone(-1));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->getPixels(), mItems.get(1)->getBitmap()->getPixels());
  EXPECT_EQ(0, memcmp(copy->getPixels(), mItems.get(1)->getBitmap()->getPixels(), 800 * 600 * 4));
  // The effect result takes over the buffer of the current photo.
  Bitmap* effect = solid(800, 600, 0xFF00FF00u);
  unsigned char* pixels = effect->getPixels();
  g->updateBitmap(effect, -1, true);
  EXPECT_EQ(pixels, mItems.get(1)->getBitmap()->getPixels());
  g->rotate();
  EXPECT_EQ(std::pair(600, 800),
            std::pair(mItems.get(1)->getBitmap()->getWidth(), mItems.get(1)->getBitmap()->getHeight()));
  EXPECT_TRUE(cropFitsCell(mItems.get(1)->getSrcRect(), mCells.get(1)));
  EXPECT_EQ(1, calls);
  g->destroy();
}

TEST_F(MultiGridTest, FailedSavesLeaveNoFileAndNoDatabaseRow) {
  twoSideBySide();
  TempDir dir;
  const std::string folder = dir.file("readonly");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0555));
  std::string path = folder + "/collage.jpg";
  // Permissions do not stop root: use a folder nobody may create files in.
  if (access(folder.c_str(), W_OK) == 0) path = "/proc/pictavo-collage.jpg";
  EXPECT_EQ(CLySaveResult::FAILED, saveCollage(path));
  EXPECT_NE(0, access(path.c_str(), F_OK));
  media_info_s* rows = nullptr;
  size_t count = 0;
  ASSERT_EQ(MEDIA_CONTENT_ERROR_NONE, media_content_list(path.c_str(), &rows, &count));
  media_content_free_rows(rows, count);
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0, rmdir(folder.c_str()));  // empty: no temporary file left either
  EXPECT_EQ(CLySaveResult::FAILED, saveCollage(dir.file("missing/collage.jpg")));
  CLyMultiGridSrcItemList none;  // nothing to save
  EXPECT_EQ(CLySaveResult::FAILED, saveCollage(dir.file("none.jpg"), &none));
  EXPECT_NE(0, access(dir.file("none.jpg").c_str(), F_OK));
}

TEST_F(MultiGridTest, NothingToDrawAndRotationAreHandled) {
  addCell(0, 0, 1, 1);
  LogCapture log;
  auto* g = makeGrid(400, 400, true);  // no items
  g->setLayoutIndex(0);
  EXPECT_TRUE(log.contains("Surfaces are not created yet"));
  g->destroy();
  // A bitmap-less item stops drawing there, without using another item's data.
  mItems.add(new CLyMultiGridSrcItem());
  makeGrid(400, 400, true)->destroy();
  EXPECT_TRUE(log.contains("Invalid src item image data"));
  mCells.clear(true);
  mItems.clear(true);
  twoSideBySide();
  g = makeGrid(720, 1000, false);
  const CLyRectangle before = *g->getCollageRect();
  ILyEventListener& listener = *g;
  log.clear();
  listener.onEvent(CLyEvent(CLyEvent::CLOSE_OPTIONS));
  EXPECT_FALSE(log.contains("win size"));
  listener.onEvent(CLyEvent(CLyEvent::WINDOW_ROTATED, CLyEvent::MODE_IMMEDIATE, 90));
  EXPECT_TRUE(log.contains("win size") && log.contains("count: 1"));  // laid out and drawn again
  // Without a known screen size the collage keeps a usable size.
  const CLyRectangle* after = g->getCollageRect();
  EXPECT_TRUE(after->w > 100 && after->h > 100 && after->w <= std::max(before.w, 1000));
  g->destroy();
}

TEST_F(MultiGridTest, SavingFromTheScreenControlLeavesTheScreenPictureAlone) {
  twoSideBySide();
  auto* g = makeGrid(800, 800, false, 5);
  const CLyRectangle area = *g->getCollageRect();
  TempDir dir;
  ASSERT_EQ(CLySaveResult::SAVED, g->save(dir.file("screen.jpg")));
  DecodeOptions o;
  o.colorFormat = BITMAP_FORMAT_BGRA;
  std::unique_ptr<Bitmap> out(BitmapFactory::decodeFile(dir.file("screen.jpg"), o, area.w, area.h, 0));
  ASSERT_TRUE(out);
  const unsigned char* border = out->getPixels() + ((size_t)area.h / 2 * area.w + 2) * 4;
  EXPECT_TRUE(border[0] > 215 && border[1] > 215 && border[2] > 215);  // white border in the file
  // ... but on screen the border stays transparent over the background object.
  EXPECT_EQ(0u, pixelsOf(g)[area.h / 2 * area.w + 2] >> 24);
  g->destroy();
}
