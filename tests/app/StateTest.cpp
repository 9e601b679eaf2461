// The collage's edit state on the running screen: what is captured after
// edits made by fed input comes back exactly when applied, from bitmaps kept
// on the screen or from the photo files with their edits replayed.

#include <Elementary.h>
#include <gtest/gtest.h>
#include <libexif/exif-data.h>
#include <unistd.h>

#include <sys/wait.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codec/ExifOrientation.h"
#include "codec/JpegMetadata.h"
#include "common/CLyThemeNames.h"
#include "control/CLyColorSelector.h"
#include "control/CLyFocusBox.h"
#include "control/CLySliders.h"
#include "image-editor/IE_Effects.h"
#include "model/CLyCollageStateFile.h"
#include "model/style/CLyMultiGridStyleManager.h"
#include "tests/app/ScreenDriver.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

using namespace pictavo::test;

// Failures show the state as its JSON.
void PrintTo(const CLyCollageState& state, std::ostream* os) {
  *os << state.toJson(true);
}

namespace {

std::vector<uint8_t> exifWithDateAndPlace(const char* date);

class StateTest : public ScreenTest {
 protected:
  std::string photo(const std::string& name, unsigned seed, int w = 640, int h = 480,
                    const char* date = nullptr) {
    const std::string path = mDir.file(name);
    JpegOptions o;
    if (date) o.app1 = exifWithDateAndPlace(date);
    EXPECT_TRUE(writeJpeg(path, w, h, photoLike(seed), o));
    return path;
  }
};

bool applied(CLyMainView* view, const CLyCollageState& state) {
  return view->applyState(state) && pumpUntil([&] { return !view->isDecoding(); }, 10.0);
}

// An EXIF block with a date taken, a place and an owner, none of which but
// the date may reach a collage.
std::vector<uint8_t> exifWithDateAndPlace(const char* date) {
  ExifData* exif = exif_data_new();
  exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
  auto ascii = [&](ExifIfd ifd, ExifTag tag, const char* text) {
    ExifEntry* e = exif_entry_new();
    const size_t n = strlen(text) + 1;
    e->data = static_cast<unsigned char*>(malloc(n));
    memcpy(e->data, text, n);
    e->size = (unsigned int)n;
    e->components = n;
    e->format = EXIF_FORMAT_ASCII;
    e->tag = tag;
    exif_content_add_entry(exif->ifd[ifd], e);
    exif_entry_unref(e);
  };
  ascii(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, date);
  ascii(EXIF_IFD_GPS, (ExifTag)EXIF_TAG_GPS_LATITUDE_REF, "N");
  ascii(EXIF_IFD_0, EXIF_TAG_ARTIST, "Someone");
  return exifBlock(exif);
}

struct SavedExif {
  std::string dateTaken, software;
  int orientation = 0;
  bool place = false, owner = false;
};
SavedExif readSavedExif(const std::string& path) {
  SavedExif out;
  ExifData* d = exif_data_new_from_file(path.c_str());
  if (!d) return out;
  auto text = [&](ExifIfd ifd, ExifTag tag) {
    ExifEntry* e = exif_content_get_entry(d->ifd[ifd], tag);
    return e && e->data
               ? std::string(reinterpret_cast<const char*>(e->data), strnlen((const char*)e->data, e->size))
               : std::string();
  };
  out.dateTaken = text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
  out.software = text(EXIF_IFD_0, EXIF_TAG_SOFTWARE);
  out.place = d->ifd[EXIF_IFD_GPS] && d->ifd[EXIF_IFD_GPS]->count > 0;
  out.owner = !text(EXIF_IFD_0, EXIF_TAG_ARTIST).empty();
  exif_data_unref(d);
  out.orientation = BitmapFactory::readExifOrientation(path);
  return out;
}

CLyCollageState withoutFingerprints(CLyCollageState state) {
  for (CLyCellState& cell : state.cells) cell.fingerprint.clear();
  return state;
}

// Opens the collage given alone and answers the popup with Edit collage;
// true once its photos are in.
bool editCollage(TestApp& app, Pointer& pointer, size_t cells) {
  CLyMainView* view = nullptr;
  Evas_Object* popup = nullptr;
  if (!pumpUntil(
          [&] {
            view = app.getMainView();
            popup = evas_object_name_find(app.evas(), CLyMainView::kEditCollagePopupName);
            return view && popup && evas_object_visible_get(popup);
          },
          10.0))
    return false;
  pump(0.5);  // shown
  Evas_Object* edit = elm_object_part_content_get(popup, "button2");
  if (!edit) return false;
  tapAt(pointer, centreOf(edit));
  return pumpUntil(
      [&] {
        return !view->isDecoding() && view->getSrcItemList()->count() == (int)cells &&
               !evas_object_name_find(app.evas(), CLyMainView::kEditCollagePopupName);
      },
      10.0);
}

double meanDifference(const Bitmap* a, const Bitmap* b) {
  if (!a || !b || a->getWidth() != b->getWidth() || a->getHeight() != b->getHeight()) return 1e9;
  double sum = 0;
  for (int y = 0; y < a->getHeight(); ++y)
    for (int x = 0; x < a->getWidth(); ++x) {
      const Rgb p = pixelAt(a, x, y), q = pixelAt(b, x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
  return sum / (3.0 * a->getWidth() * a->getHeight());
}

// Slides the pointer from `from` by (dx, dy) in `steps` moves.
void drag(Pointer& pointer, const CLyPoint& from, int dx, int dy, int steps, double hold = 0.05) {
  pointer.down(from.x, from.y);
  pump(hold);
  for (int i = 1; i <= steps; ++i) {
    pointer.move(from.x + dx * i / steps, from.y + dy * i / steps);
    pump(0.12);
  }
  pointer.up(from.x + dx, from.y + dy);
  pump(0.4);
}

void pinchApart(Evas* evas, const CLyPoint& c, int spread) {
  auto now = [] { return (unsigned int)(ecore_time_get() * 1000.0); };
  Pointer pointer{evas};
  pointer.down(c.x - 20, c.y);
  pump(0.02);
  evas_event_feed_multi_down(evas, 1, c.x + 20, c.y, 1, 1, 1, 1, 0, c.x + 20, c.y, EVAS_BUTTON_NONE, now(),
                             nullptr);
  pump(0.02);
  for (int d = 5; d <= spread; d += 5) {
    pointer.move(c.x - 20 - d, c.y);
    evas_event_feed_multi_move(evas, 1, c.x + 20 + d, c.y, 1, 1, 1, 1, 0, c.x + 20 + d, c.y, now(), nullptr);
    pump(0.02);
  }
  evas_event_feed_multi_up(evas, 1, c.x + 20 + spread, c.y, 1, 1, 1, 1, 0, c.x + 20 + spread, c.y,
                           EVAS_BUTTON_NONE, now(), nullptr);
  pointer.up(c.x - 20 - spread, c.y);
  pump(0.4);
}

}  // namespace

TEST_F(StateTest, CapturedStateComesBackFromKeptBitmapsAndFromTheFiles) {
  const std::string a = photo("a.jpg", 1), b = photo("b.jpg", 2, 480, 640), c = photo("c.jpg", 3);
  runApp({a, b, c}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    pump(0.3);
    ASSERT_TRUE(selectCell(pointer, view, 1));
    ASSERT_TRUE(tapToolbar(pointer, view, CELL_ROTATE));
    pump(0.3);
    const CLyCollageState turned = view->captureState();
    std::string why;
    ASSERT_TRUE(turned.validate(&why)) << why << "\n" << turned.toJson(true);
    ASSERT_EQ(turned.cells.size(), 3u);
    EXPECT_EQ(turned.cells[1].edits, std::vector<CLyCellEdit>{CLyCellEdit::rotation()});
    EXPECT_EQ(turned.cells[1].photoWidth, view->getSrcItemList()->get(1)->getWidth());
    const std::vector<uint8_t> turnedPixels = bitmapPixels(view->getSrcItemList()->get(1)->getBitmap());

    // Another look: other corners, colour and layout, an effect on the turned
    // photo (decoded again and replayed), photos 0 and 2 exchanged (kept).
    // The cells keep their size, so the crops fit them as they are.
    CLyCollageState other = turned;
    other.layout = 2;
    other.roundness = 3;
    other.red = 10, other.green = 20, other.blue = 30;
    other.cells[1].edits.push_back(CLyCellEdit::effectOf(IE_Engine_Effect_Get(3)->effectNumber, 60));
    std::swap(other.cells[0].path, other.cells[2].path);
    ASSERT_TRUE(applied(view, other));
    EXPECT_EQ(view->captureState(), other);
    EXPECT_EQ(view->getImagePaths(), (std::vector<std::string>{c, b, a}));
    EXPECT_EQ(view->getLayoutStyle(), 2);
    EXPECT_NE(bitmapPixels(view->getSrcItemList()->get(1)->getBitmap()), turnedPixels);
    EXPECT_TRUE(view->getMultiGrid()->isChanged());

    // And back: the turned photo rebuilt from its file matches the one turned on screen.
    ASSERT_TRUE(applied(view, turned));
    EXPECT_EQ(view->captureState(), turned);
    EXPECT_EQ(bitmapPixels(view->getSrcItemList()->get(1)->getBitmap()), turnedPixels);

    // Refused: invalid values, a layout that does not exist; the screen stays.
    CLyCollageState bad = turned;
    bad.margin = 12;
    EXPECT_FALSE(view->applyState(bad));
    bad = turned;
    bad.layout = 40;
    EXPECT_FALSE(view->applyState(bad));
    EXPECT_EQ(view->captureState(), turned);
  });
}

// The whole way: a collage made by fed input (layout, divider, pan, zoom,
// turn, effect, margin, colour) is saved with its state and the photos'
// newest date; opened alone it comes back exactly and saves the same
// picture again to a new file; photos moved or changed meanwhile leave
// empty cells.
TEST_F(StateTest, ASavedCollageOpensAgainAsItWasSaved) {
  const std::string a = photo("a.jpg", 1, 640, 480, "2021:05:06 07:08:09");
  const std::string b = photo("b.jpg", 2, 480, 640, "2023:01:02 03:04:05");
  const std::string c = photo("c.jpg", 3);
  CLyCollageState made;
  std::string firstSave;
  Bitmap* firstPicture = nullptr;
  runApp({a, b, c}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    CLyMainView* view = app.getMainView();
    Pointer pointer{app.evas()};
    pump(0.3);
    // Layout 2.
    ASSERT_TRUE(tapToolbar(pointer, view, CLyMainView::TAB_LAYOUT));
    CLyGengrid* layouts = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] { return (layouts = partControl<CLyGengrid>(view, LyTheme::Base::kGengridOptions)) != nullptr; },
        2.0));
    ASSERT_TRUE(tapGridItem(pointer, layouts->getGengrid(), 2));
    ASSERT_TRUE(pumpUntil([&] { return view->getLayoutStyle() == 2; }, 2.0));
    // Margin about half way and a strong palette colour.
    ASSERT_TRUE(tapToolbar(pointer, view, CLyMainView::TAB_BORDER));
    CLySliders* sliders = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] { return (sliders = partControl<CLySliders>(view, LyTheme::Base::kBorderOptions)) != nullptr; },
        2.0));
    pump(0.4);
    dragSlider(pointer, elm_object_part_content_get(sliders->getEvasObj(), LyTheme::Border::kSlider2), 0.5);
    EXPECT_GT(view->getMultiGrid()->getMarginValue(), 1.0);
    tapAt(pointer, centreOf(elm_object_part_content_get(sliders->getEvasObj(), LyTheme::Border::kColorIcon)));
    CLyColorSelector* selector = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
          return (selector = partControl<CLyColorSelector>(view, LyTheme::Base::kColorPicker)) != nullptr;
        },
        2.0));
    pump(0.3);
    const Eina_List* palette = elm_colorselector_palette_items_get(selector->getEvasObj());
    ASSERT_GE(eina_list_count(palette), 4u);
    auto* colour = static_cast<Elm_Object_Item*>(eina_list_nth(palette, 3));
    int r = 0, g = 0, bl = 0, al = 0;
    elm_colorselector_palette_item_color_get(colour, &r, &g, &bl, &al);
    tapAt(pointer, itemCentre(colour));
    ASSERT_TRUE(pumpUntil(
        [&] { return view->getMultiGrid()->getBackgroundColor() == CLyRectangle(r, g, bl, al); }, 2.0));
    pointer.key("Escape");  // back to the sliders
    ASSERT_TRUE(pumpUntil(
        [&] { return partControl<CLySliders>(view, LyTheme::Base::kBorderOptions) != nullptr; }, 2.0));
    pump(0.4);
    pointer.key("Escape");  // the panel closes
    ASSERT_TRUE(
        pumpUntil([&] { return !partControl<CLySliders>(view, LyTheme::Base::kBorderOptions); }, 2.0));
    pump(0.5);

    // A divider dragged with a handler of the first cell.
    const CLyCollageState laidOut = view->captureState();
    ASSERT_TRUE(selectCell(pointer, view, 0));
    pump(0.3);
    CLyFocusBox* box = view->getMultiGrid()->getFocusBox();
    for (int grip = 0; grip < CLyFocusBox::kGripCount; ++grip) {
      Evas_Object* handle = box->getGrip(grip);
      if (!handle || !evas_object_visible_get(handle)) continue;
      drag(pointer, centreOf(handle), 60, 60, 6, 0.2);
      break;
    }
    const CLyCollageState dragged = view->captureState();
    bool moved = false;
    for (size_t i = 0; i < dragged.cells.size(); ++i)
      moved = moved || dragged.cells[i].right != laidOut.cells[i].right ||
              dragged.cells[i].bottom != laidOut.cells[i].bottom;
    ASSERT_TRUE(moved) << "a divider moved";
    // The second photo turned, the first with an effect.
    ASSERT_TRUE(selectCell(pointer, view, 1));
    ASSERT_TRUE(tapToolbar(pointer, view, CELL_ROTATE));
    pump(0.3);
    CLyEditEffectView* editor = openEditor(pointer, view, 0);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(tapGridItem(pointer, editor->getEffectList()->getGengrid(), 3));
    ASSERT_TRUE(pumpUntil([&] { return editor->getSelectedEffect() == 3; }, 5.0));
    pump(0.6);
    tapAt(pointer, centreOf(editor->getApplyButton()));
    ASSERT_TRUE(pumpUntil([&] { return pictavo::test::editor(view) == nullptr; }, 5.0));
    pump(0.5);
    ASSERT_EQ(view->getSrcItemList()->get(0)->getEdits().size(), 1u);
    // The third photo panned, then zoomed in.
    const CLyRectangle before = *view->getSrcItemList()->get(2)->getSrcRect();
    if (view->getMultiGrid()->getCurrentIndex() >= 0)
      tapAt(pointer, cellCentreOf(view, 0));  // frees the cell
    pump(0.5);
    drag(pointer, cellCentreOf(view, 2), 40, 30, 5);
    const CLyRectangle panned = *view->getSrcItemList()->get(2)->getSrcRect();
    EXPECT_NE(panned, before) << "the pan moved the photo";
    pinchApart(app.evas(), cellCentreOf(view, 2), 60);
    const CLyRectangle zoomed = *view->getSrcItemList()->get(2)->getSrcRect();
    EXPECT_LT(zoomed.w - zoomed.x, panned.w - panned.x) << "the pinch zoomed in";

    made = view->captureState();
    EXPECT_EQ(made.layout, 2);
    EXPECT_EQ(made.cells[1].edits, std::vector<CLyCellEdit>{CLyCellEdit::rotation()});
    EXPECT_EQ(made.cells[0].edits.size(), 1u);
    EXPECT_GT(made.cells[2].zoom(), 1.0);
    firstPicture = saveAndRead(pointer, view);
    ASSERT_NE(firstPicture, nullptr);
    firstSave = view->getSavedPath();
  });
  ASSERT_NE(firstPicture, nullptr);
  std::unique_ptr<Bitmap> first(firstPicture);

  // The picture carries the state, with the photos' fingerprints, and the
  // tags photo viewers read.
  CLyCollageState carried;
  ASSERT_EQ(CLyCollageStateFile::read(firstSave, carried), CLyCollageStateFile::READ_OK);
  EXPECT_EQ(withoutFingerprints(carried), made);
  for (const CLyCellState& cell : carried.cells)
    EXPECT_EQ(cell.fingerprint, CLyCollageStateFile::fingerprint(cell.path));
  const SavedExif exif = readSavedExif(firstSave);
  EXPECT_EQ(exif.dateTaken, "2023:01:02 03:04:05") << "the newest date taken";
  EXPECT_EQ(exif.orientation, 1);
  EXPECT_EQ(exif.software, "Pictavo");
  EXPECT_FALSE(exif.place);
  EXPECT_FALSE(exif.owner);

  // Opened alone and edited: the screen as saved, and the same picture in a new file.
  runApp({firstSave}, [&](TestApp& app) {
    Pointer pointer{app.evas()};
    ASSERT_TRUE(editCollage(app, pointer, 3));
    CLyMainView* view = app.getMainView();
    pump(0.3);
    EXPECT_EQ(view->captureState(), made);
    EXPECT_FALSE(elm_object_disabled_get(view->getSaveButton()));
    std::unique_ptr<Bitmap> second(saveAndRead(pointer, view));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(view->getSavedPath(), firstSave);
    EXPECT_EQ(access(firstSave.c_str(), F_OK), 0) << "the opened collage stays";
    EXPECT_LT(meanDifference(first.get(), second.get()), 1.0);
  });

  // Meanwhile one photo moved and another changed: their cells are empty.
  ASSERT_EQ(rename(c.c_str(), mDir.file("moved.jpg").c_str()), 0);
  ASSERT_TRUE(writeJpeg(b, 480, 640, photoLike(9)));
  runApp({firstSave}, [&](TestApp& app) {
    Pointer pointer{app.evas()};
    ASSERT_TRUE(editCollage(app, pointer, 3));
    CLyMainView* view = app.getMainView();
    const CLyCollageState back = view->captureState();
    EXPECT_EQ(back.cells[0], made.cells[0]);
    EXPECT_TRUE(back.cells[1].isEmpty());
    EXPECT_TRUE(back.cells[2].isEmpty());
    EXPECT_EQ(back.cells[2].right, made.cells[2].right) << "an empty cell keeps its place";
    EXPECT_TRUE(view->getSrcItemList()->get(1)->isFake());
    const std::vector<std::string> posted = postedNotifications();
    EXPECT_NE(std::find(posted.begin(), posted.end(),
                        "Some photos of the collage were moved, changed or deleted. Their cells are empty."),
              posted.end());
  });
}

namespace {

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Runs the program under test ($PICTAVO_BIN) with `args`.
ProgramRun runPictavo(TempDir& dir, const std::string& args) {
  ProgramRun run;
  const char* bin = getenv("PICTAVO_BIN");
  if (!bin) {
    ADD_FAILURE() << "PICTAVO_BIN is not set";
    return run;
  }
  const std::string out = dir.file("run.out"), err = dir.file("run.err");
  const int status = std::system((std::string(bin) + " " + args + " >" + out + " 2>" + err).c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream o(out), e(err);
  std::stringstream so, se;
  so << o.rdbuf();
  se << e.rdbuf();
  run.out = so.str();
  run.err = se.str();
  return run;
}

// A copy of the collage with the first `from` inside its state replaced by
// `to` (same length: the segment stays whole).
std::string damaged(TempDir& dir, const std::string& collage, const std::string& name,
                    const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes = readBytes(collage);
  std::string text(bytes.begin(), bytes.end());
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(from.size(), to.size());
  if (at != std::string::npos) text.replace(at, from.size(), to);
  const std::string path = dir.file(name);
  EXPECT_TRUE(writeBytes(path, std::vector<uint8_t>(text.begin(), text.end())));
  return path;
}

}  // namespace

// For scripts: --dump-state prints what the schema describes, the render
// command renders a state again; damaged, cut, oversized, unknown or
// out-of-range states and photos that are no images are refused with a
// message, and the app opens such a collage as a plain photo.
TEST_F(StateTest, ScriptsDumpAndRenderStatesAndBadStatesAreRefusedCleanly) {
  const std::string a = photo("a.jpg", 1), b = photo("b.jpg", 2, 480, 640);
  const std::string collage = mDir.file("collage.jpg");
  ASSERT_EQ(runPictavo(mDir, "--render " + collage + " --layout 1 --margin 4 " + a + " " + b).status, 0);

  ProgramRun dump = runPictavo(mDir, "--dump-state " + collage);
  ASSERT_EQ(dump.status, 0) << dump.err;
  CLyCollageState state;
  ASSERT_TRUE(CLyCollageState::fromJson(dump.out, state));
  EXPECT_EQ(state.layout, 1);
  EXPECT_EQ(state.margin, 4);
  EXPECT_EQ(state.cells[1].path, b);
  const std::string json = mDir.file("state.json");
  {
    std::ofstream f(json);
    f << dump.out;
  }
  const std::string schema = std::string(PICTAVO_SOURCE_DIR) + "/docs/collage-state.schema.json";
  const std::string check =
      "/usr/bin/python3 -c 'import json,sys,jsonschema; "
      "jsonschema.validate(json.load(open(sys.argv[2])), json.load(open(sys.argv[1])), "
      "cls=jsonschema.Draft202012Validator)' " +
      schema + " " + json;
  EXPECT_EQ(std::system(check.c_str()), 0) << "the schema validates what --dump-state prints";

  ProgramRun again = runPictavo(mDir, "--render " + mDir.file("again.jpg") + " --state " + collage);
  EXPECT_EQ(again.status, 0) << again.err;
  ProgramRun fromJson = runPictavo(mDir, "--render " + mDir.file("json.jpg") + " --state " + json);
  EXPECT_EQ(fromJson.status, 0) << fromJson.err;
  CLyCollageState rendered;
  ASSERT_EQ(CLyCollageStateFile::read(mDir.file("json.jpg"), rendered), CLyCollageStateFile::READ_OK);
  EXPECT_EQ(rendered, state);

  // Damaged states: the dump and the render refuse them with the reason.
  const struct {
    std::string name, from, to, reason;
  } bad[] = {
      {"version.jpg", "\"version\":1", "\"version\":7", "unknown version 7"},
      {"range.jpg", "\"ratio\":0", "\"ratio\":9", "out of range: ratio"},
      {"malformed.jpg", "\"cells\":[", "\"cells\":{", "malformed JSON"},
  };
  for (const auto& d : bad) {
    const std::string path = damaged(mDir, collage, d.name, d.from, d.to);
    ProgramRun r = runPictavo(mDir, "--dump-state " + path);
    EXPECT_EQ(r.status, 1) << d.name;
    EXPECT_NE(r.err.find(d.reason), std::string::npos) << r.err;
    r = runPictavo(mDir, "--render " + mDir.file("x.jpg") + " --state " + path);
    EXPECT_EQ(r.status, 4) << d.name << r.err;
  }
  // Cut inside the state segment.
  std::vector<uint8_t> bytes = readBytes(collage);
  const std::string text(bytes.begin(), bytes.end());
  const size_t segment = text.find(BitmapFactory::kStateIdentifier);
  ASSERT_NE(segment, std::string::npos);
  bytes.resize(segment + 40);
  ASSERT_TRUE(writeBytes(mDir.file("cut.jpg"), bytes));
  ProgramRun cut = runPictavo(mDir, "--dump-state " + mDir.file("cut.jpg"));
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.err.find("damaged JPEG header"), std::string::npos) << cut.err;
  // Too large, and photos that are not images.
  {
    std::ofstream f(mDir.file("large.json"));
    f << dump.out << std::string(70000, ' ');
  }
  ProgramRun large =
      runPictavo(mDir, "--render " + mDir.file("x.jpg") + " --state " + mDir.file("large.json"));
  EXPECT_EQ(large.status, 4);
  EXPECT_NE(large.err.find("too large"), std::string::npos) << large.err;
  CLyCollageState notImages = state;
  for (CLyCellState& cell : notImages.cells) {
    cell.path = json;
    cell.fingerprint.clear();
    cell.hasCrop = false;
  }
  {
    std::ofstream f(mDir.file("text.json"));
    f << notImages.toJson();
  }
  ProgramRun text2 =
      runPictavo(mDir, "--render " + mDir.file("x.jpg") + " --state " + mDir.file("text.json"));
  EXPECT_EQ(text2.status, 3) << text2.err;
  EXPECT_NE(text2.err.find("cell 1 stays empty"), std::string::npos) << text2.err;
  EXPECT_EQ(access(mDir.file("x.jpg").c_str(), F_OK), -1) << "nothing written";

  // The app opens a collage with a damaged state as a photo, offering nothing.
  const std::string version = mDir.file("version.jpg");
  runApp({version}, [&](TestApp& app) {
    ASSERT_TRUE(waitForPhotos(app));
    pump(1.5);
    EXPECT_EQ(evas_object_name_find(app.evas(), CLyMainView::kEditCollagePopupName), nullptr);
    EXPECT_EQ(app.getMainView()->getImagePaths(), std::vector<std::string>{version});
  });
}
