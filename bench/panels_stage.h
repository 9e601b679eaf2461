#pragma once
// The option panels of the main view, opened on a window of their own the
// way the main view opens them (same styles, sizes, icons and labels), for
// the panel benchmark and the controls sheet. Each panel fills a frame of
// the size the main view gives it: along the bottom in portrait, in a
// column on the right in landscape.

#include <Ecore_Evas.h>
#include <Elementary.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app-assist/WWindowController.h"
#include "common/CLyAppData.h"
#include "common/CLyEflHelp.h"
#include "common/CLyThemeNames.h"
#include "control/CLyColorSelector.h"
#include "control/CLyGengrid.h"
#include "control/CLySliders.h"
#include "manager/CLyControlManager.h"
#include "model/style/CLyMultiGridStyleManager.h"

namespace panels {

enum class Panel { TOOLBAR, LAYOUTS, RATIOS, BORDER, COLOUR };
constexpr Panel kPanels[] = {Panel::TOOLBAR, Panel::LAYOUTS, Panel::RATIOS, Panel::BORDER, Panel::COLOUR};
constexpr const char* kPart = "elm.swallow.content";
constexpr int kPhotos = 4;  // the count with 9 layouts

inline const char* name(Panel panel) {
  switch (panel) {
    case Panel::TOOLBAR:
      return "toolbar";
    case Panel::LAYOUTS:
      return "layout_grid";
    case Panel::RATIOS:
      return "ratio_grid";
    case Panel::BORDER:
      return "sliders";
    case Panel::COLOUR:
      return "colour_selector";
  }
  return "";
}

// Design pixels at scale 1.0 as the screens scale them.
inline int scaled(int size) {
  return static_cast<int>(size * elm_config_scale_get() / elm_app_base_scale_get());
}

class Stage {
 public:
  // A window of width x height on the running engine, at the phone's
  // scale (base scale 2.6, elm scale 2.6: design sizes are pixels).
  Stage(int width, int height) : mWidth(width), mHeight(height) {
    // English unless $LANGUAGE says otherwise; gettext follows $LANGUAGE
    // only under a locale other than "C".
    setenv("LANGUAGE", "en", 0);
    const char* locale = setlocale(LC_ALL, "");
    if (!locale || strcmp(locale, "C") == 0 || strcmp(locale, "POSIX") == 0) setlocale(LC_ALL, "C.UTF-8");
    elm_app_base_scale_set(2.6);
    elm_config_scale_set(2.6);
    CLyAppData::getInstance()->setThemeExtension();
    CLyAppData::getInstance()->setTextDomain();
    if (CLyMultiGridStyleManager::getInstance().getLayoutCount(kPhotos) == 0)
      CLyMultiGridStyleManager::getInstance().initialize();
    mWindow = new app_assist::WWindowController("pictavo-panels");
    mWindow->create();
    evas_object_resize(mWindow->getEvasObj(), width, height);
    mFrame = CLyEflHelp::createLayout(mWindow->getBaseLayout(), "Panel frame");
  }
  ~Stage() {
    close();
    mWindow->destroy();
  }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  Evas* evas() const { return evas_object_evas_get(mWindow->getEvasObj()); }
  Ecore_Evas* ecoreEvas() const { return ecore_evas_ecore_evas_get(evas()); }
  Evas_Object* frame() const { return mFrame; }

  // Portrait or landscape: the window turns (and resizes), the frame moves.
  void setLandscape(bool landscape) {
    mLandscape = landscape;
    elm_win_rotation_with_resize_set(mWindow->getEvasObj(), landscape ? 90 : 0);
    render();
  }

  // Opens `panel` in its frame; the frame's size depends on the panel.
  void open(Panel panel) {
    close();
    placeFrame(panel);
    switch (panel) {
      case Panel::TOOLBAR:
        openToolbar();
        break;
      case Panel::LAYOUTS:
        openLayouts();
        break;
      case Panel::RATIOS:
        openRatios();
        break;
      case Panel::BORDER:
        openBorder();
        break;
      case Panel::COLOUR:
        mManager.attach(mFrame, new CLyColorSelector(255, 255, 255, 255), kPart, true);
        break;
    }
  }
  void close() { mManager.detach(mFrame, kPart, true); }

  // Items of the open grid that are shown (realised), or -1 for other panels.
  int realizedItems() const {
    auto* grid = mManager.findAs<CLyGengrid>(kPart);
    if (!grid) return -1;
    Eina_List* items = elm_gengrid_realized_items_get(grid->getGengrid());
    const int count = static_cast<int>(eina_list_count(items));
    eina_list_free(items);
    return count;
  }

  // The open panel's place on the canvas.
  void frameGeometry(int* x, int* y, int* w, int* h) const { evas_object_geometry_get(mFrame, x, y, w, h); }

  // The screen colour around the panels (the main view's chrome).
  void setBackdrop(int r, int g, int b) {
    if (!mBackdrop) mBackdrop = evas_object_rectangle_add(evas());
    evas_object_color_set(mBackdrop, r, g, b, 255);
    evas_object_move(mBackdrop, 0, 0);
    evas_object_resize(mBackdrop, 4096, 4096);
    evas_object_stack_below(mBackdrop, mFrame);
    evas_object_show(mBackdrop);
  }

  // Renders one frame now (the buffer engine draws synchronously).
  void render() { ecore_evas_manual_render(ecoreEvas()); }

  // The first frame that shows the open panel whole: the main loop runs
  // what the panel queued (a gengrid lays out its items from a job), then
  // a frame is drawn, until a grid shows every item that fits in its view.
  // Returns the frames drawn.
  int renderFirstFrame() {
    int frames = 0;
    do {
      ecore_main_loop_iterate();
      render();
      ++frames;
    } while (realizedItems() >= 0 && realizedItems() < visibleItems() && frames < 10);
    return frames;
  }

  // Items of the open grid that fit in its view (from the first one).
  int visibleItems() const {
    auto* grid = mManager.findAs<CLyGengrid>(kPart);
    if (!grid) return 0;
    Evas_Object* gengrid = grid->getGengrid();
    Evas_Coord w = 0, h = 0, itemW = 0, itemH = 0;
    evas_object_geometry_get(gengrid, nullptr, nullptr, &w, &h);
    elm_gengrid_item_size_get(gengrid, &itemW, &itemH);
    if (w <= 0 || h <= 0 || itemW <= 0 || itemH <= 0) return mItemCount;
    const bool horizontal = elm_gengrid_horizontal_get(gengrid);
    const int across = std::max(1, horizontal ? h / itemH : w / itemW);
    const int along = horizontal ? (w + itemW - 1) / itemW : (h + itemH - 1) / itemH;
    return std::min(mItemCount, across * along);
  }

 private:
  // The main view's places (design sizes of its base layout): the toolbar
  // 196 px high along the bottom, or 156 px wide at the side in landscape;
  // the option panels 320 px high above it, or 540 px wide beside it.
  void placeFrame(Panel panel) {
    const bool toolbar = panel == Panel::TOOLBAR;
    const int thickness = scaled(toolbar ? (mLandscape ? 156 : 196) : (mLandscape ? 540 : 320));
    int w, h;
    evas_object_geometry_get(mWindow->getEvasObj(), nullptr, nullptr, &w, &h);
    if (mLandscape) {
      evas_object_move(mFrame, w - thickness, 0);
      evas_object_resize(mFrame, thickness, h);
    } else {
      evas_object_move(mFrame, 0, h - thickness);
      evas_object_resize(mFrame, w, thickness);
    }
    evas_object_show(mFrame);
  }

  CLyGengrid* newGrid(const char* portraitStyle, const char* landscapeStyle, int pw, int ph, int lw, int lh) {
    auto* grid = new CLyGengrid;
    grid->setItemStyle(mLandscape ? landscapeStyle : portraitStyle);
    grid->setItemSize(scaled(pw), scaled(ph), scaled(lw), scaled(lh));
    grid->setItemAlign(0.5, 0.5, 0.5, 0.5);
    grid->setRotateHandler([grid, portraitStyle, landscapeStyle](bool landscape) {
      grid->setItemStyle(landscape ? landscapeStyle : portraitStyle);
      return true;
    });
    grid->prepare(mWindow->getEvasObj(), mFrame);
    return grid;
  }

  void attach(CLyGengrid* grid) {
    mItemCount = static_cast<int>(elm_gengrid_items_count(grid->getGengrid()));
    mManager.attach(mFrame, grid, kPart, true);
    if (Elm_Object_Item* first = grid->getItem(0)) grid->select(first, true, false);
  }

  void openToolbar() {
    CLyGengrid* grid = newGrid(LyTheme::Style::kToolbar, LyTheme::Style::kToolbarLand, 172, 166, 120, 126);
    char layoutIcon[64];
    snprintf(layoutIcon, sizeof layoutIcon, "images/layout_1depth/pictavo_ic_0%d_%d.png", kPhotos, 1);
    grid->appendItem("IDS_KARVO_BUTTON_LAYOUT_M_PHOTO_ABB", layoutIcon, nullptr, nullptr);
    grid->appendItem("IDS_IMGE_BUTTON2_RATIO", "images/ratio_1depth/pictavo_ic_ratio_1_1.png", nullptr,
                     nullptr);
    grid->appendItem("IDS_KARVO_BUTTON_BORDER_M_PHOTO_ABB", "images/pictavo_ic_border.png", nullptr, nullptr);
    attach(grid);
  }

  void openLayouts() {
    CLyGengrid* grid = newGrid(LyTheme::Style::kLayout, LyTheme::Style::kLayout, 172, 166, 166, 160);
    const auto& styles = CLyMultiGridStyleManager::getInstance();
    for (int i = 0; i < styles.getLayoutCount(kPhotos); ++i) {
      const std::string icon = "images/layout_2depth/" + styles.getLayoutThumbnailPath(kPhotos, i, false);
      grid->appendItem("", icon.c_str(), nullptr, nullptr);
    }
    attach(grid);
  }

  void openRatios() {
    CLyGengrid* grid =
        newGrid(LyTheme::Style::kLayout3ea, LyTheme::Style::kLayout3eaLand, 172, 166, 166, 160);
    grid->appendItem("Square", "images/ratio_2depth/pictavo_ic_2depth_ratio_1_1.png", nullptr, nullptr);
    grid->appendItem("3:4", "images/ratio_2depth/pictavo_ic_2depth_ratio_3_4.png", nullptr, nullptr);
    grid->appendItem("9:16", "images/ratio_2depth/pictavo_ic_2depth_ratio_9_16.png", nullptr, nullptr);
    attach(grid);
  }

  void openBorder() {
    auto* sliders = new CLySliders;
    sliders->prepare(mWindow->getEvasObj(), mFrame);
    Evas_Object* roundness = sliders->appendItem("IDS_KARVO_HEADER_ROUNDNESS_M_PHOTO", nullptr, nullptr);
    Evas_Object* margin = sliders->appendItem("IDS_KARVO_HEADER_MARGIN_M_PHOTO", nullptr, nullptr);
    sliders->appendItem("IDS_ST_BODY_BG_COLOUR", CLyRectangle(255, 255, 255, 255), nullptr, nullptr);
    if (roundness) elm_slider_value_set(roundness, 3.0);
    if (margin) elm_slider_value_set(margin, 6.0);
    mManager.attach(mFrame, sliders, kPart, true);
  }

  int mWidth;
  int mHeight;
  bool mLandscape = false;
  int mItemCount = 0;
  app_assist::WWindowController* mWindow = nullptr;
  Evas_Object* mFrame = nullptr;
  Evas_Object* mBackdrop = nullptr;
  CLyControlManager mManager;
};

}  // namespace panels
