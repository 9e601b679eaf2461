/*
 * Builds the border panel (CLySliders) on the control host. It checks which appended rows the
 * panel keeps and where they are swallowed, the slider values under drags, the premultiplied
 * colour swatch, and the back key and close-options protocol. makePanel appends rows in a fixed
 * order and sends every report through one handler into reports. clickPart and dragSlider turn
 * edje part geometry into canvas points for the host's touch calls.
 */
#include <gtest/gtest.h>

#include <Edje.h>
#include <Elementary.h>

#include <memory>
#include <vector>

#include "common/CLyEvent.h"
#include "common/CLyThemeNames.h"
#include "control/CLySliders.h"
#include "tests/controls/ControlsHost.h"

using controls_test::ControlsHost;
using controls_test::kPart;
namespace Border = LyTheme::Border;

namespace {

struct Report {
  Evas_Object* item;
  void* userData;
  double value;
};

class SlidersTest : public ::testing::Test {
 protected:
  void SetUp() override { host = std::make_unique<ControlsHost>(); }

  // The border panel as the main view builds it.
  void makePanel(const std::function<void(CLySliders*)>& configure = {}) {
    sliders = new CLySliders;
    // configure runs before prepare, so handlers set there exist from the start.
    if (configure) configure(sliders);
    ASSERT_TRUE(sliders->prepare(host->win(), host->layout()));
    auto handler = [this](Evas_Object* item, void* userData) {
      // swatch is read when a report arrives, after it has been assigned below; reports from the
      // swatch store -1 instead of a slider value.
      const bool isSlider = item != swatch;
      reports.push_back({item, userData, isSlider ? elm_slider_value_get(item) : -1.0});
    };
    // The colour button only comes third.
    EXPECT_EQ(sliders->appendItem("IDS_ST_BODY_BG_COLOUR", CLyRectangle(10, 20, 30, 255), handler, nullptr),
              nullptr);
    roundness = sliders->appendItem("IDS_KARVO_HEADER_ROUNDNESS_M_PHOTO", handler, &tags[0]);
    margin = sliders->appendItem("IDS_KARVO_HEADER_MARGIN_M_PHOTO", handler, &tags[1]);
    // A third slider is refused: the panel takes two.
    EXPECT_EQ(sliders->appendItem("IDS_TEST_LABEL", handler, nullptr), nullptr);
    // A half-transparent background: evas wants the swatch premultiplied.
    swatch = sliders->appendItem("IDS_ST_BODY_BG_COLOUR", CLyRectangle(200, 100, 50, 128), handler, &tags[2]);
    // A second colour row is refused as well.
    EXPECT_EQ(sliders->appendItem("IDS_ST_BODY_BG_COLOUR", CLyRectangle(0, 0, 0, 255), handler, nullptr),
              nullptr);
    host->manager().attach(host->layout(), sliders, kPart, true);
    host->settle();
  }

  void clickPart(const char* part) {
    // Part geometry is relative to the edje object, so the object's origin is added to reach
    // canvas coordinates.
    Evas_Object* edje = elm_layout_edje_get(sliders->getEvasObj());
    Evas_Coord ox, oy, x, y, w, h;
    evas_object_geometry_get(edje, &ox, &oy, nullptr, nullptr);
    edje_object_part_geometry_get(edje, part, &x, &y, &w, &h);
    host->click(ox + x + w / 2, oy + y + h / 2);
  }

  // Drags the slider's knob (elementary's drag part) to `fraction` of the
  // slider's width; fractions outside 0..1 drag past the ends.
  void dragSlider(Evas_Object* slider, double fraction) {
    Evas_Object* edje = elm_layout_edje_get(slider);
    Evas_Coord ox, oy, kx, ky, kw, kh, x, w;
    evas_object_geometry_get(edje, &ox, &oy, nullptr, nullptr);
    edje_object_part_geometry_get(edje, "elm.dragable.slider", &kx, &ky, &kw, &kh);
    evas_object_geometry_get(slider, &x, nullptr, &w, nullptr);
    const int startX = ox + kx + kw / 2, y = oy + ky + kh / 2;
    // The end point is measured from the slider's own left edge: a fraction of 1.5 ends half a
    // slider width past its right end.
    const int endX = x + static_cast<int>(fraction * w);
    host->press(startX, y);
    // Four intermediate moves, then release at the end point, so the drag is seen as motion and
    // not a jump.
    for (int step = 1; step <= 4; ++step) host->move(startX + (endX - startX) * step / 4, y);
    host->release(endX, y);
  }

  std::unique_ptr<ControlsHost> host;
  CLySliders* sliders = nullptr;
  Evas_Object* roundness = nullptr;
  Evas_Object* margin = nullptr;
  Evas_Object* swatch = nullptr;
  std::vector<Report> reports;
  int tags[3] = {};
};

}  // namespace

TEST_F(SlidersTest, TwoSlidersFrom0To10AndTheColourButtonThird) {
  makePanel();
  ASSERT_NE(roundness, nullptr);
  ASSERT_NE(margin, nullptr);
  ASSERT_NE(swatch, nullptr);
  Evas_Object* layout = sliders->getEvasObj();
  EXPECT_EQ(elm_object_part_content_get(layout, Border::kSlider1), roundness);
  EXPECT_EQ(elm_object_part_content_get(layout, Border::kSlider2), margin);
  EXPECT_EQ(elm_object_part_content_get(layout, Border::kColorIcon), swatch);
  EXPECT_STREQ(elm_object_part_text_get(layout, Border::kSubtitle1), "IDS_KARVO_HEADER_ROUNDNESS_M_PHOTO");
  int r, g, b, a;
  evas_object_color_get(swatch, &r, &g, &b, &a);
  // Premultiplied by alpha 128 of 255: 200 gives 100, 100 gives 50, 50 gives 25.
  EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{100, 50, 25, 128}));
  // -1 before any row has reported.
  EXPECT_EQ(sliders->getCurrentIndex(), -1);

  // Dragging the knobs: the values stay within 0..10 and reach both ends.
  for (double fraction : {0.5, 1.5, -0.5}) {
    dragSlider(margin, fraction);
    dragSlider(roundness, fraction);
  }
  ASSERT_FALSE(reports.empty());
  for (const Report& report : reports) {
    EXPECT_GE(report.value, 0.0);
    EXPECT_LE(report.value, 10.0);
    EXPECT_EQ(report.userData, report.item == roundness ? &tags[0] : &tags[1]);
  }
  EXPECT_DOUBLE_EQ(elm_slider_value_get(roundness), 0.0);
  EXPECT_EQ(reports.back().item, roundness);
  // The index follows the last row used: 0 for roundness, 1 for margin and 2 for the colour
  // button.
  EXPECT_EQ(sliders->getCurrentIndex(), 0);
  dragSlider(margin, 1.5);
  EXPECT_DOUBLE_EQ(elm_slider_value_get(margin), 10.0);
  EXPECT_DOUBLE_EQ(reports.back().value, 10.0);
  EXPECT_EQ(sliders->getCurrentIndex(), 1);

  // The colour row is a button.
  const size_t before = reports.size();
  // A click on the background text part counts as the colour button and reports the swatch with
  // tags[2].
  clickPart(Border::kBgText);
  ASSERT_EQ(reports.size(), before + 1);
  EXPECT_EQ(reports.back().item, swatch);
  EXPECT_EQ(reports.back().userData, &tags[2]);
  EXPECT_EQ(sliders->getCurrentIndex(), 2);
}

TEST_F(SlidersTest, BackKeyProtocolAndCloseOptions) {
  bool keep = true;
  int closes = 0;
  makePanel([&](CLySliders* s) {
    s->setBackKeyHandler([&](bool* destroy) {
      if (keep) *destroy = false;
    });
    s->setCloseHandler([&](const CLyEvent&) { ++closes; });
  });
  auto alive = sliders->getWeakPtr();
  host->pressKey("Escape");
  // The handler cleared *destroy, so the panel survives the first Escape.
  EXPECT_FALSE(alive.expired());
  host->manager().notify(CLyEvent(CLyEvent::CLOSE_OPTIONS));
  EXPECT_EQ(closes, 1);
  keep = false;
  host->pressKey("Escape");
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(elm_object_part_content_get(host->layout(), kPart), nullptr);
}
