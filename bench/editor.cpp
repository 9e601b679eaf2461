// The effect editor at a 1080 x 1920 screen (scale 2.6) on the buffer
// engine, opened through the app's own screens on two 2160 x 3840 sample
// photos (decoded to 1080 x 1920: the preview fills the screen, the worst
// case for the strength step):
//
//   thumbnail       one effect thumbnail made as the strip realises its item
//                   (the effect on the 162-pixel copy and its evas image);
//                   every effect in turn. Target: at most 2 ms.
//   strength_step   one slider step: the effect blended into the original at
//                   the preview size and handed to evas. Target: at most 8 ms.
//   step_and_frame  the same with the frame drawn (for information).
//
//   bench_editor [RUNS]    (PICTAVO_RES_DIR=<build>/res outside the build tree)
//
// Prints minimum, median and maximum wall time and the median CPU time of the
// process (ms).

#include <Elementary.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_app.h"
#include "common/CLyThemeNames.h"
#include "image-editor/IE_Effects.h"
#include "view/CLyEditEffectView.h"

using namespace bench_app;

namespace {

CLyEditEffectView* editorOf(CLyMainView* view) {
  Evas_Object* content = elm_object_part_content_get(view->getEvasObj(), LyTheme::Base::kEditView);
  return content ? dynamic_cast<CLyEditEffectView*>(app_assist::WViewController::fromEvasObj(content))
                 : nullptr;
}

CLyEditEffectView* openEditor(App& app, CLyMainView* view) {
  const CLyFloatRectangle cell = view->getDrawRectList()->get(0);
  tap(app, (int)(cell.x1 + cell.x2 / 2), (int)(cell.y1 + cell.y2 / 2));
  CLyGengrid* toolbar = nullptr;
  if (!pump(
          [&] {
            toolbar = view->getToolbar();
            return toolbar && elm_gengrid_items_count(toolbar->getGengrid()) == 4;
          },
          3.0))
    return nullptr;
  pumpFor(0.5);
  if (!tapItem(app, toolbar->getItem(2))) return nullptr;
  CLyEditEffectView* edit = nullptr;
  pump(
      [&] {
        edit = editorOf(view);
        return edit && edit->getEffectList() && edit->getFocusBox();
      },
      5.0);
  pumpFor(0.5);
  return edit;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
  char dir[] = "/tmp/bench-editor-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::vector<std::string> photos = makePhotos(argv[0], dir, 2, "2160x3840");
  if (photos.size() != 2) {
    fprintf(stderr, "no sample photos (bench_make_samples beside this program?)\n");
    return 1;
  }
  bool measured = false;
  const bool shown = run(photos, 1080, 1920, [&](App& app, CLyMainView* view) {
    CLyEditEffectView* edit = openEditor(app, view);
    if (!edit) {
      fprintf(stderr, "the editor did not open\n");
      return;
    }
    int tw = 0, th = 0, pw = 0, ph = 0;
    edit->getThumbnailSize(&tw, &th);
    edit->getImagePixelSize(&pw, &ph);
    printf("thumbnail %d x %d, preview %d x %d, %d runs\n", tw, th, pw, ph, runs);
    printf("%-22s %8s %8s %8s   %8s   (ms)\n", "", "min", "median", "max", "cpu med");

    // Thumbnails: the strip's own content getter, as realising an item calls it.
    Evas_Object* gengrid = edit->getEffectList()->getGengrid();
    std::vector<double> wall, cpu;
    for (int run = 0; run < runs; ++run)
      for (int row = 0; row < IE_Engine_Effect_Count(); ++row) {
        Elm_Object_Item* item = edit->getEffectList()->getItem(row);
        const Elm_Gengrid_Item_Class* itc = elm_gengrid_item_item_class_get(item);
        void* data = elm_object_item_data_get(item);
        const double w0 = wallMs(), c0 = cpuMs();
        Evas_Object* icon = itc->func.content_get(data, gengrid, LyTheme::Item::kIcon);
        const double w = wallMs() - w0, c = cpuMs() - c0;
        evas_object_del(icon);
        wall.push_back(w);
        cpu.push_back(c);
      }
    printRow("thumbnail", wall, cpu, 2);

    // Strength: an effect chosen with a tap, then slider steps.
    if (!tapItem(app, edit->getEffectList()->getItem(0)) ||
        !pump([&] { return edit->getSelectedEffect() == 0 && edit->getSlider(); }, 5.0)) {
      fprintf(stderr, "no effect was chosen\n");
      return;
    }
    pumpFor(0.3);
    Evas_Object* slider = edit->getSlider();
    for (int withFrame = 0; withFrame < 2; ++withFrame) {
      wall.clear();
      cpu.clear();
      for (int run = 0; run < runs + 3; ++run) {
        const double value = run % 2 ? 40.0 : 60.0;
        const double w0 = wallMs(), c0 = cpuMs();
        elm_slider_value_set(slider, value);
        evas_object_smart_callback_call(slider, "changed", nullptr);
        if (withFrame) ecore_evas_manual_render(app.ecoreEvas());
        const double w = wallMs() - w0, c = cpuMs() - c0;
        if (run < 3) continue;  // warm-up
        wall.push_back(w);
        cpu.push_back(c);
      }
      printRow(withFrame ? "step_and_frame" : "strength_step", wall, cpu, withFrame ? 16 : 8);
    }
    measured = true;
  });
  for (const std::string& p : photos) unlink(p.c_str());
  rmdir(dir);
  if (!shown) fprintf(stderr, "the collage did not show its photos\n");
  return shown && measured ? 0 : 1;
}
