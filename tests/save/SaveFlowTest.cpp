// Saving, sharing, the more menu, the back key and the two popups of the
// collage screen, driven by fed input on the running app (Escape is the back
// key, Menu the more key).

#include <Elementary.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/Bitmap.h"
#include "common/CLyThemeNames.h"
#include "control/CLyGengrid.h"
#include "control/CLyMultiGrid.h"
#include "model/CLyMultiGridSrcItem.h"
#include "model/CLyMultiGridSrcItemList.h"
#include "platform/app_control_launch_private.h"
#include "platform/app_private.h"
#include "platform/notification.h"
#include "tests/save/SaveTestSupport.h"
#include "view/CLyMainView.h"

using namespace pictavo::test;
using namespace LyTheme;
using Texts = std::vector<std::string>;

namespace {

// The notice the save posts on success; after an SD card fallback, it follows kSavedToSdCard.
const char kSaved[] = "Changes saved in Collage album.";
const char kSavedToSdCard[] = "Device storage is full. Items saved to SD card instead.";

// Three items with no cell selected and four while one is, as the tests below check.
int toolbarItems(CLyMainView* view) {
  return (int)elm_gengrid_items_count(view->getToolbar()->getGengrid());
}

std::string fileName(const std::string& path) {
  // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole string is returned.
  return path.substr(path.rfind('/') + 1);
}

// Texts of a popup: title, content, then its buttons.
Texts popupTexts(Evas_Object* popup) {
  Texts texts;
  // The null part is the popup's main content text; a part without text is recorded as "".
  for (const char* part : {"title,text", (const char*)nullptr}) {
    const char* text = elm_object_part_text_get(popup, part);
    texts.emplace_back(text ? text : "");
  }
  // Collects button1, button2 and so on up to the first missing one.
  for (int n = 1; popupButton(popup, n); ++n) texts.emplace_back(elm_object_text_get(popupButton(popup, n)));
  return texts;
}

}  // namespace

TEST(SaveFlowTest, SaveThenShareWithoutASecondSave) {
  SaveWorld world;
  const std::string a = world.photo("a.jpg", 1), b = world.photo("b.jpg", 2), c = world.photo("c.jpg", 3);
  // Counted before the app runs, so the check after the save expects exactly one more.
  const int records = collageRecords();
  runApp({a, b, c}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    Evas_Object* save = view->getSaveButton();
    EXPECT_FALSE(elm_object_disabled_get(save)) << "a new collage is unsaved work";

    // Saved with a cell selected: the selection goes with the save.
    tapCell(app, pointer, 0);
    ASSERT_EQ(toolbarItems(view), 4);
    ASSERT_TRUE(tapSave(app, pointer));
    const std::string saved = view->getSavedPath();
    EXPECT_EQ(posted(), Texts{kSaved});
    EXPECT_EQ(listFolder(world.internalAlbum()), Texts{fileName(saved)}) << "no temporary file is left";
    int w = 0, h = 0;
    EXPECT_TRUE(isWholeJpeg(saved, &w, &h));
    // All photos are alike: the picture is as wide as one of them decoded.
    const Bitmap* decoded = view->getSrcItemList()->get(0)->getBitmap();
    // All three sources are 640x480, so the square result is expected to be as wide as the longer
    // side of one decoded source.
    EXPECT_EQ(w, std::max(decoded->getWidth(), decoded->getHeight()));
    EXPECT_EQ(h, w) << "square";
    EXPECT_EQ(mediaRows(), Texts{saved});
    std::string extra;
    EXPECT_EQ(collageRecords(&extra), records + 1);
    // Compared as the literal text the usage record carries for this collage.
    EXPECT_EQ(extra, "3-0");
    EXPECT_TRUE(elm_object_disabled_get(save));
    // The save drops the cell selection, so no cell is current and the toolbar is back to three
    // items.
    EXPECT_EQ(view->getMultiGrid()->getCurrentIndex(), -1);
    EXPECT_EQ(toolbarItems(view), 3);

    // Share through the more key: the saved file as it is.
    pointer.key("Menu");
    EXPECT_EQ(menuLabels(), (Texts{"Add images", "Share"}));
    ASSERT_TRUE(tapMenuItem(pointer, "Share"));
    // Waits for the recorder's log to hold one line.
    ASSERT_TRUE(runMainLoopUntil([&] { return world.shared().size() == 1; }, 5.0));
    EXPECT_EQ(world.shared(), Texts{saved});
    // Sharing the saved picture writes no second file and posts no second notice.
    EXPECT_EQ(listFolder(world.internalAlbum()).size(), 1u);
    EXPECT_EQ(posted().size(), 1u);
    EXPECT_TRUE(menuLabels().empty());

    // The disabled Save writes nothing; after a change Share saves first
    // and shares the new picture.
    runMainLoop(1.7);  // the screen takes input again once the share has started
    // Its result is not checked, since the button is disabled and the point is that nothing is
    // written.
    tapSave(app, pointer);
    EXPECT_EQ(listFolder(world.internalAlbum()).size(), 1u);
    tapCell(app, pointer, 1);
    // With cell 1 selected, index 3 is the first cell action.
    ASSERT_TRUE(tapToolbar(app, pointer, 3));  // rotate
    EXPECT_FALSE(elm_object_disabled_get(save));
    pointer.key("Menu");
    ASSERT_TRUE(tapMenuItem(pointer, "Share"));
    ASSERT_TRUE(runMainLoopUntil([&] { return world.shared().size() == 2; }, 5.0));
    EXPECT_NE(view->getSavedPath(), saved);
    EXPECT_EQ(world.shared().back(), view->getSavedPath());
    EXPECT_EQ(listFolder(world.internalAlbum()).size(), 2u);
    EXPECT_EQ(posted(), (Texts{kSaved, kSaved}));
    EXPECT_TRUE(elm_object_disabled_get(save));
  });
}

TEST(SaveFlowTest, MoreMenuOffersWhatTheImageCountAllows) {
  SaveWorld world;
  std::vector<std::string> photos;
  // Seeds 1 to 6 give six different photos.
  for (unsigned i = 0; i < 6; ++i) photos.push_back(world.photo("p" + std::to_string(i) + ".jpg", i + 1));

  runApp({photos[0]}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    Pointer pointer{app.evas()};
    pointer.key("Menu");
    EXPECT_EQ(menuLabels(), Texts{"Add images"}) << "one photo cannot be shared";
    ASSERT_TRUE(tapMenuItem(pointer, "Add images"));
    ASSERT_TRUE(runMainLoopUntil([] { return image_picker_get_window() != nullptr; }, 3.0));
    // The picker is expected to refuse six images when only five more fit beside the one already
    // shown.
    EXPECT_FALSE(image_picker_submit({photos[1], photos[2], photos[3], photos[4], photos[5], photos[0]}))
        << "five more fit beside one";
    image_picker_cancel();
  });
  runApp(photos, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    Pointer pointer{app.evas()};
    pointer.key("Menu");
    EXPECT_EQ(menuLabels(), Texts{"Share"}) << "six photos leave no room";
    pointer.key("Escape");
    EXPECT_TRUE(runMainLoopUntil([] { return menuLabels().empty(); }, 2.0));
    // The screen stays; only the menu was closed.
    EXPECT_FALSE(ui_app_exit_requested()) << "the back key closed only the menu";
  });
}

TEST(SaveFlowTest, BackKeyUndoesOneThingAtATime) {
  SaveWorld world;
  const std::string a = world.photo("a.jpg", 1), b = world.photo("b.jpg", 2), c = world.photo("c.jpg", 3);
  runApp({a, b, c}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    // Each press is followed by settling, so closing animations end. It returns false once the app
    // asks to exit, which stops the test at the first press that leaves.
    auto back = [&] {
      pointer.key("Escape");
      settle(0.4);
      return !ui_app_exit_requested();
    };

    tapCell(app, pointer, 0);
    ASSERT_EQ(view->getMultiGrid()->getCurrentIndex(), 0);
    ASSERT_TRUE(back());
    EXPECT_EQ(view->getMultiGrid()->getCurrentIndex(), -1);
    EXPECT_EQ(toolbarItems(view), 3);

    ASSERT_TRUE(tapToolbar(app, pointer, 0));
    // Toolbar item 0 opens the layout options panel.
    ASSERT_NE(screenPart(app, Base::kGengridOptions), nullptr);
    ASSERT_TRUE(back());
    EXPECT_EQ(screenPart(app, Base::kGengridOptions), nullptr);

    // The colour selector gives way to the border panel, which then closes.
    ASSERT_TRUE(tapToolbar(app, pointer, 2));
    Evas_Object* border = screenPart(app, Base::kBorderOptions);
    ASSERT_NE(border, nullptr);
    ASSERT_TRUE(tapObject(pointer, elm_object_part_content_get(border, Border::kColorIcon)));
    ASSERT_TRUE(runMainLoopUntil([&] { return screenPart(app, Base::kColorPicker) != nullptr; }, 2.0));
    ASSERT_TRUE(back());
    EXPECT_EQ(screenPart(app, Base::kColorPicker), nullptr);
    ASSERT_TRUE(runMainLoopUntil([&] { return screenPart(app, Base::kBorderOptions) != nullptr; }, 2.0));
    ASSERT_TRUE(back());
    EXPECT_EQ(screenPart(app, Base::kBorderOptions), nullptr);

    // Unsaved work: the discard popup. Cancel keeps everything.
    ASSERT_TRUE(back());
    Evas_Object* popup = findPopup(app, CLyMainView::kDiscardPopupName);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popupTexts(popup),
              (Texts{"Discard changes?", "All changes will be discarded.", "Cancel", "Discard"}));
    // Buttons follow the text order: 1 is Cancel and 2 is Discard.
    ASSERT_TRUE(tapObject(pointer, popupButton(popup, 1)));
    EXPECT_EQ(findPopup(app, CLyMainView::kDiscardPopupName), nullptr);
    EXPECT_FALSE(ui_app_exit_requested());
    EXPECT_EQ(view->getImagePaths(), (Texts{a, b, c}));
    EXPECT_FALSE(elm_object_disabled_get(view->getSaveButton()));

    // The title's back button goes the same way; Discard leaves.
    ASSERT_TRUE(tapBack(app, pointer));
    popup = findPopup(app, CLyMainView::kDiscardPopupName);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(tapObject(pointer, popupButton(popup, 2)));
    EXPECT_TRUE(runMainLoopUntil([] { return ui_app_exit_requested(); }, 2.0));
    // Discarding writes nothing to the album.
    EXPECT_TRUE(listFolder(world.internalAlbum()).empty());
  });
}

TEST(SaveFlowTest, NothingToLoseLeavesAtOnce) {
  SaveWorld world;
  const std::string a = world.photo("a.jpg", 1), b = world.photo("b.jpg", 2);
  // Saved and unchanged since; the open panel closes after the save.
  runApp({a, b}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    Pointer pointer{app.evas()};
    ASSERT_TRUE(tapToolbar(app, pointer, 1));
    ASSERT_NE(screenPart(app, Base::kGengridOptions), nullptr);
    ASSERT_TRUE(tapSave(app, pointer));
    // Gives the panel time to close after the save.
    settle(0.5);
    EXPECT_EQ(screenPart(app, Base::kGengridOptions), nullptr);
    pointer.key("Escape");
    EXPECT_TRUE(runMainLoopUntil([] { return ui_app_exit_requested(); }, 2.0));
    // Nothing was unsaved, so no popup appears on the way out.
    EXPECT_EQ(findPopup(app, CLyMainView::kDiscardPopupName), nullptr);
  });
  // One photo is no collage yet.
  runApp({a}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    Pointer pointer{app.evas()};
    ASSERT_TRUE(tapBack(app, pointer));
    EXPECT_TRUE(runMainLoopUntil([] { return ui_app_exit_requested(); }, 2.0));
    EXPECT_EQ(findPopup(app, CLyMainView::kDiscardPopupName), nullptr);
  });
}

TEST(SaveFlowTest, FullStorageFallsBackToTheSdCardThenToThePopup) {
  SaveWorld world;
  const std::string a = world.photo("a.jpg", 1), b = world.photo("b.jpg", 2);
  // Internal storage becomes a loop link; making the sdcard folder gives the save a place to fall
  // back to.
  world.breakStorage("internal");
  ASSERT_EQ(mkdir((world.root() + "/sdcard").c_str(), 0755), 0);
  runApp({a, b}, [&](TestApp& app) {
    ASSERT_TRUE(waitForCollage(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    ASSERT_TRUE(tapSave(app, pointer));
    // Both notices are posted, the SD card notice first.
    EXPECT_EQ(posted(), (Texts{kSavedToSdCard, kSaved}));
    EXPECT_EQ(listFolder(world.sdAlbum()), Texts{fileName(view->getSavedPath())});
    EXPECT_EQ(mediaRows(), Texts{view->getSavedPath()});

    // The card gone as well: nothing can take the picture. The open panel
    // closes for the popup, which offers the storage settings.
    notification_clear_posted();
    std::filesystem::remove_all(world.root() + "/sdcard");
    tapCell(app, pointer, 0);
    ASSERT_TRUE(tapToolbar(app, pointer, 3));  // rotate: a change to save
    // Releasing the cell brings back toolbar items 0 to 2, so index 0 is the layout options panel
    // again.
    pointer.key("Escape");                     // the cell lets go
    ASSERT_TRUE(tapToolbar(app, pointer, 0));
    ASSERT_NE(screenPart(app, Base::kGengridOptions), nullptr);
    // Log lines are captured only from here on.
    LogCapture log;
    ASSERT_TRUE(tapSave(app, pointer));
    Evas_Object* popup = findPopup(app, CLyMainView::kLowMemoryPopupName);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popupTexts(popup),
              (Texts{"Unable to save",
                     "Your device storage does not have enough space. Free up some space in "
                     "Settings and try again.",
                     "Cancel", "Settings"}));
    EXPECT_TRUE(log.contains("Low memory"));
    // The panel closes under the popup after a short delay.
    runMainLoop(0.5);
    EXPECT_EQ(screenPart(app, Base::kGengridOptions), nullptr);
    ASSERT_TRUE(tapObject(pointer, popupButton(popup, 1)));
    EXPECT_EQ(findPopup(app, CLyMainView::kLowMemoryPopupName), nullptr);
    // Cancel only closes the popup and launches nothing.
    EXPECT_FALSE(log.contains("storage settings"));

    ASSERT_TRUE(tapSave(app, pointer));
    popup = findPopup(app, CLyMainView::kLowMemoryPopupName);
    ASSERT_TRUE(tapObject(pointer, popupButton(popup, 2)));
    EXPECT_EQ(findPopup(app, CLyMainView::kLowMemoryPopupName), nullptr);
    // The Settings button sends the storage settings request that the log records.
    EXPECT_TRUE(log.contains("storage settings (viewtype=storage_detail)"));
    EXPECT_TRUE(posted().empty());
    // Only the earlier SD card save is in the media database.
    EXPECT_EQ(mediaRows().size(), 1u);
    EXPECT_FALSE(elm_object_disabled_get(view->getSaveButton())) << "the change is still unsaved";
  });
}
