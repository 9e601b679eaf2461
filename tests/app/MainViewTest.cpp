// The collage screen end to end: the app started the way a user starts it
// (photos on the command line, or none and the picker), then driven by fed
// pointer input on its buffer-engine window.

#include <Elementary.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

#include "common/CLyAppData.h"
#include "control/CLyGengrid.h"
#include "control/CLyMultiGrid.h"
#include "model/CLyMultiGridDrawRectList.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/app_control_launch_private.h"
#include "platform/app_control_private.h"
#include "platform/app_private.h"
#include "platform/notification.h"
#include "tests/app/AppRunner.h"
#include "tests/app/ScreenDriver.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"
#include "view/CLyMainView.h"

using namespace pictavo::test;

namespace {

class MainViewTest : public ScreenTest {
 protected:
  std::string junk(const std::string& name) {
    const std::string path = mDir.file(name);
    EXPECT_TRUE(writeFileBytes(path, "this is not a picture at all"));
    return path;
  }
};

// Waits until the screen shows its photos (or the app gave up on them).
bool waitForCollage(TestApp& app, double timeout = 10.0) {
  return runMainLoopUntil(
      [&] {
        CLyMainView* view = app.getMainView();
        return view && view->getMultiGrid() && !view->isDecoding() && view->getSrcItemList()->count() >= 2 &&
               view->getSrcItemList()->get(0)->getBitmap();
      },
      timeout);
}

int toolbarItems(CLyMainView* view) {
  CLyGengrid* toolbar = view->getToolbar();
  return toolbar ? (int)elm_gengrid_items_count(toolbar->getGengrid()) : -1;
}

CLyPoint cellCentre(CLyMainView* view, int index) {
  CLyFloatRectangle r = view->getDrawRectList()->get(index);
  return CLyPoint((int)(r.x1 + r.x2 / 2), (int)(r.y1 + r.y2 / 2));
}

std::vector<std::string> posted() {
  std::vector<std::string> texts;
  for (size_t i = 0; i < notification_get_posted_count(); ++i) {
    char* text = notification_get_posted(i);
    texts.emplace_back(text ? text : "");
    free(text);
  }
  return texts;
}

}  // namespace

TEST_F(MainViewTest, PhotoCountsAndUndecodablePhotos) {
  const std::string a = photo("a.jpg", 1), b = photo("b b.jpg", 2), c = photo("ç.jpg", 3);
  mkdir(mDir.file("folder.jpg").c_str(), 0700);

  // One photo: two cells, the second empty, nothing to save yet.
  runApp({a}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    CLyMainView* view = app.getMainView();
    EXPECT_EQ(view->getImagePaths(), std::vector<std::string>{a});
    ASSERT_EQ(view->getSrcItemList()->count(), 2);
    EXPECT_TRUE(view->getSrcItemList()->get(1)->isFake());
    EXPECT_TRUE(elm_object_disabled_get(view->getSaveButton()));
    EXPECT_EQ(toolbarItems(view), 3);
  });

  // Seven photos (the same one among them twice): the first six, and one notice.
  notification_clear_posted();
  runApp({a, b, c, a, b, c, a}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    CLyMainView* view = app.getMainView();
    EXPECT_EQ(view->getImagePaths(), (std::vector<std::string>{a, b, c, a, b, c}));
    EXPECT_EQ(view->getSrcItemList()->count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_NE(view->getSrcItemList()->get(i)->getBitmap(), nullptr);
  });
  std::vector<std::string> texts = posted();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Maximum number of images 6 reached."), 1);

  // A relative path works; a junk file, a folder and a missing file are
  // dropped with one notice for them all.
  notification_clear_posted();
  ASSERT_EQ(chdir(mDir.path().c_str()), 0);
  runApp({"b b.jpg", junk("junk.jpg"), "folder.jpg", mDir.file("missing.jpg"), c}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    CLyMainView* view = app.getMainView();
    EXPECT_EQ(view->getImagePaths(), (std::vector<std::string>{b, c}));
    EXPECT_EQ(view->getSrcItemList()->count(), 2);
    EXPECT_EQ(view->getImageCount(), 2);
  });
  texts = posted();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Unable to load images.");

  // One good and one bad: the good one and an empty cell.
  notification_clear_posted();
  runApp({a, junk("junk2.jpg")}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    CLyMainView* view = app.getMainView();
    EXPECT_EQ(view->getImagePaths(), std::vector<std::string>{a});
    EXPECT_TRUE(view->getSrcItemList()->get(1)->isFake());
  });
  EXPECT_EQ(posted(), std::vector<std::string>{"Unable to load image."});

  // Nothing usable: the launch is answered -1 and the program ends by itself.
  LogCapture log;
  runApp({junk("x.jpg"), mDir.file("nothing.jpg")},
         [&](TestApp&) { EXPECT_TRUE(runMainLoopUntil([] { return ui_app_exit_requested(); }, 10.0)); });
  EXPECT_TRUE(log.contains("Reply: -1"));
  EXPECT_TRUE(log.contains("At least 1 image is needed"));
}

TEST_F(MainViewTest, TouchSelectsSwapsAndTheToolbarFollows) {
  const std::string a = photo("a.jpg", 1), b = photo("b.jpg", 2), c = photo("c.jpg", 3);
  runApp({a, b, c}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    runMainLoop(0.3);

    // A cell: the toolbar offers the cell's actions; beside the collage: back.
    const CLyPoint p0 = cellCentre(view, 0), p1 = cellCentre(view, 1);
    pointer.tap(p0.x, p0.y);
    ASSERT_TRUE(runMainLoopUntil([&] { return toolbarItems(view) == 4; }, 2.0));
    EXPECT_EQ(view->getMultiGrid()->getCurrentIndex(), 0);
    const CLyRectangle* collage = view->getMultiGrid()->getCollageRect();
    ASSERT_NE(collage, nullptr);
    pointer.tap(collage->x + collage->w / 2, collage->y - 10);
    ASSERT_TRUE(runMainLoopUntil([&] { return toolbarItems(view) == 3; }, 2.0));
    EXPECT_EQ(view->getMultiGrid()->getCurrentIndex(), -1);

    // Long press on the selected cell and drag onto another swaps the photos
    // and their paths.
    const Bitmap* first = view->getSrcItemList()->get(0)->getBitmap();
    pointer.tap(p0.x, p0.y);
    ASSERT_TRUE(runMainLoopUntil([&] { return view->getMultiGrid()->getCurrentIndex() == 0; }, 2.0));
    pointer.longPressDrag(p0.x, p0.y, p1.x, p1.y);
    EXPECT_EQ(view->getImagePaths(), (std::vector<std::string>{b, a, c}));
    EXPECT_EQ(view->getSrcItemList()->get(1)->getBitmap(), first);
    EXPECT_FALSE(elm_object_disabled_get(view->getSaveButton())) << "a swap is a change worth saving";
  });
}

TEST_F(MainViewTest, EmptyCellAndHomeStartUseThePicker) {
  const std::string a = photo("a.jpg", 1), b = photo("b.jpg", 2), c = photo("c.jpg", 3);

  // The empty cell asks the picker for the photos that still fit.
  runApp({a}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    runMainLoop(0.3);
    const CLyPoint p = cellCentre(view, 1);
    pointer.tap(p.x, p.y);
    ASSERT_TRUE(runMainLoopUntil([] { return image_picker_get_window() != nullptr; }, 3.0));
    EXPECT_FALSE(image_picker_submit({b, c, a, b, c, a})) << "six more do not fit beside one";
    ASSERT_TRUE(image_picker_submit({b, c}));
    ASSERT_TRUE(
        runMainLoopUntil([&] { return !view->isDecoding() && view->getImagePaths().size() == 3; }, 10.0));
    EXPECT_EQ(view->getImagePaths(), (std::vector<std::string>{a, b, c}));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(view->getSrcItemList()->get(i)->isFake());
  });

  // Pickers of an earlier run close with it.
  auto noPicker = [] { return runMainLoopUntil([] { return image_picker_get_window() == nullptr; }, 3.0); };
  // From home: the picker first; cancelling it ends the program.
  ASSERT_TRUE(noPicker());
  runApp({}, [&](TestApp&) {
    ASSERT_TRUE(runMainLoopUntil([] { return image_picker_get_window() != nullptr; }, 3.0));
    ASSERT_TRUE(image_picker_cancel());
    EXPECT_TRUE(runMainLoopUntil([] { return ui_app_exit_requested(); }, 2.0));
  });

  // From home, answered: the chosen photos fill the screen. A gallery
  // request arriving while the picker is open replaces it.
  ASSERT_TRUE(noPicker());
  runApp({}, [&](TestApp& app) {
    ASSERT_TRUE(runMainLoopUntil([] { return image_picker_get_window() != nullptr; }, 3.0));
    ASSERT_TRUE(image_picker_submit({a, b}));
    ASSERT_TRUE(waitForCollage(app));
    EXPECT_EQ(app.getMainView()->getImagePaths(), (std::vector<std::string>{a, b}));
  });
  ASSERT_TRUE(noPicker());
  runApp({}, [&](TestApp& app) {
    ASSERT_TRUE(runMainLoopUntil([] { return image_picker_get_window() != nullptr; }, 3.0));
    app_control_h request = app_control_create_launch_request_for_paths({c, a, b});
    ASSERT_TRUE(ui_app_post_app_control(request));
    app_control_destroy(request);
    ASSERT_TRUE(runMainLoopUntil(
        [&] { return app.getMainView() && app.getMainView()->getImagePaths().size() == 3; }, 5.0));
    ASSERT_TRUE(waitForCollage(app));
    EXPECT_EQ(image_picker_get_window(), nullptr) << "the picker gave way to the gallery's photos";
    EXPECT_EQ(app.getMainView()->getImagePaths(), (std::vector<std::string>{c, a, b}));
  });
}

TEST_F(MainViewTest, TheWindowTurnsWithItsShape) {
  const std::string a = photo("a.jpg", 1), b = photo("b.jpg", 2);
  runApp({a, b}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    CLyMainView* view = app.getMainView();
    auto toolbarStyle = [&] {
      Elm_Object_Item* item = elm_gengrid_first_item_get(view->getToolbar()->getGengrid());
      const Elm_Gengrid_Item_Class* itc = item ? elm_gengrid_item_item_class_get(item) : nullptr;
      return std::string(itc && itc->item_style ? itc->item_style : "");
    };
    EXPECT_EQ(toolbarStyle(), "pictavo/toolbar");
    const CLyRectangle portrait = *view->getMultiGrid()->getCollageRect();

    evas_object_resize(app.window(), 1000, 600);
    runMainLoop(0.3);
    EXPECT_EQ(CLyAppData::getInstance()->getWindowRotation(), 90);
    EXPECT_EQ(toolbarStyle(), "pictavo/toolbar_land");
    const CLyRectangle landscape = *view->getMultiGrid()->getCollageRect();
    EXPECT_NE(landscape.x, portrait.x);
    EXPECT_LE(landscape.x + landscape.w, 1000);
    EXPECT_LE(landscape.y + landscape.h, 600);

    evas_object_resize(app.window(), 540, 960);
    runMainLoop(0.3);
    EXPECT_EQ(toolbarStyle(), "pictavo/toolbar");
    EXPECT_EQ(view->getMultiGrid()->getCollageRect()->w, portrait.w);
  });
}
