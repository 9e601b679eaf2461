// The desktop stand-ins of the platform services: resources, theme tables,
// notifications, feedback, settings and storage.
#include <Elementary.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/app_resource_manager.h"
#include "platform/feedback.h"
#include "platform/notification.h"
#include "platform/storage.h"
#include "platform/system_settings.h"
#include "platform/uxt_theme.h"
#include "tests/support/TestSupport.h"

using pictavo::test::ScopedEnv;
using pictavo::test::TempDir;
using Ints = std::vector<int>;

namespace {

// Copies a string the service allocated into a std::string and frees it, so one expression both
// checks and releases it. Null becomes "", which is why checks that must tell null from empty
// compare the raw pointer instead.
std::string take(char* s) {
  std::string result = s ? s : "";
  free(s);
  return result;
}

// The resource of a name, "" when refused; `rc` is the result code.
std::string resource(app_resource_e type, const char* name, int* rc = nullptr) {
  char* path = nullptr;
  const int result = app_resource_manager_get(type, name, &path);
  if (rc) *rc = result;
  // Path starts null, so a refused lookup must leave it null and never hand back a path, and take
  // never frees memory from a failed call.
  EXPECT_TRUE(result == APP_RESOURCE_ERROR_NONE || path == nullptr) << name;
  return take(path);
}

// Main colour r, g, b, a of a code, or {} with its result code in `rc`.
Ints colour(const char* code, int* rc = nullptr) {
  // Channels start at -1 so a successful call that skipped red shows as a negative value, which
  // the c[0] >= 0 check catches.
  int c[4] = {-1, -1, -1, -1};
  // Only the four main outputs are passed and the eight outline and shadow pointers are null, so
  // this also checks that the service accepts null for channels nobody asked for.
  const int result = uxt_theme_get_color(code, &c[0], &c[1], &c[2], &c[3], nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr);
  if (rc) *rc = result;
  return result == UXT_THEME_ERROR_NONE ? Ints(c, c + 4) : Ints{};
}

}  // namespace

// Names resolve to paths under the resource directory. A missing file or a folder gives a
// non-success code, while a name that climbs out, an absolute path or null gives INVALID_PARAMETER
// in particular.
TEST(ResourceManagerTest, ResolvesNamesInsideTheResourceDirectoryOnly) {
  ASSERT_EQ(app_resource_manager_init(), APP_RESOURCE_ERROR_NONE);
  const std::string color = resource(APP_RESOURCE_TYPE_IMAGE, "code/changeableColorInfo.xml");
  EXPECT_NE(color.find("/code/changeableColorInfo.xml"), std::string::npos);
  EXPECT_NE(resource(APP_RESOURCE_TYPE_LAYOUT, "edje/LyTheme.edj").find("/edje/LyTheme.edj"),
            std::string::npos);
  EXPECT_NE(resource(APP_RESOURCE_TYPE_LAYOUT, "LyTheme.edj"),
            "");  // a layout may be named without its folder
  int rc = 0;
  for (const char* missing : {"images/none.png", "code"}) {  // a folder is not a resource
    resource(APP_RESOURCE_TYPE_IMAGE, missing, &rc);
    EXPECT_NE(rc, APP_RESOURCE_ERROR_NONE) << missing;
  }
  for (const char* outside :
       {"../res/code/changeableColorInfo.xml", color.c_str(), "code/../../x", (const char*)nullptr}) {
    resource(APP_RESOURCE_TYPE_IMAGE, outside, &rc);
    EXPECT_EQ(rc, APP_RESOURCE_ERROR_INVALID_PARAMETER) << (outside ? outside : "null");
  }
  EXPECT_EQ(app_resource_manager_get(APP_RESOURCE_TYPE_IMAGE, "code", nullptr),
            APP_RESOURCE_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(app_resource_manager_release(), APP_RESOURCE_ERROR_NONE);
}

TEST(ThemeServiceTest, ShippedTablesHoldTheScreensCodesAndBrokenTablesAreRefused) {
  pictavo::test::ensureElm();
  Uxt_Theme_Color_Table* table =
      uxt_theme_add_color_table(resource(APP_RESOURCE_TYPE_IMAGE, "code/changeableColorInfo.xml").c_str());
  ASSERT_NE(table, nullptr);
  // Style 0 selects the table's base entries, while a style with a Theme block swaps in that
  // block's values, as the next test shows.
  ASSERT_EQ(uxt_theme_set_style(0), UXT_THEME_ERROR_NONE);
  ASSERT_EQ(uxt_theme_set_color_table(table), UXT_THEME_ERROR_NONE);
  for (const char* code : {"AO012", "AO013", "AO013A", "AO014", "AO015", "B043", "B043A"}) {
    const Ints c = colour(code);
    // Only the shape and the outer bounds are checked, so any value the shipped table gives
    // passes.
    EXPECT_TRUE(c.size() == 4 && c[0] >= 0 && c[3] <= 255) << code;
  }
  int rc = 0;
  colour("NOPE", &rc);
  EXPECT_EQ(rc, UXT_THEME_ERROR_NOT_FOUND);
  EXPECT_EQ(uxt_theme_delete_color_table(table), UXT_THEME_ERROR_NONE);
  // Deleting the table that was set also unsets it, so lookups fail instead of still reading from
  // it.
  EXPECT_EQ(colour("AO013"), Ints{});  // with the table gone no colour resolves
  Uxt_Theme_Font_Table* fonts =
      uxt_theme_add_font_table(resource(APP_RESOURCE_TYPE_IMAGE, "code/changeableFontInfo.xml").c_str());
  ASSERT_NE(fonts, nullptr);
  ASSERT_EQ(uxt_theme_set_font_table(fonts), UXT_THEME_ERROR_NONE);
  char *family = nullptr, *style = nullptr;
  int size = 0;
  // Family and style both come back allocated: take frees family, and style is freed by hand just
  // below.
  ASSERT_EQ(uxt_theme_get_font("T011", &family, &style, &size), UXT_THEME_ERROR_NONE);
  EXPECT_EQ(take(family), "Sans");
  EXPECT_GT(size, 0);
  free(style);
  EXPECT_EQ(uxt_theme_get_font("NOPE", &family, &style, &size), UXT_THEME_ERROR_NOT_FOUND);
  uxt_theme_delete_font_table(fonts);

  TempDir dir;
  auto file = [&](const char* name, const std::string& content) {
    pictavo::test::writeFileBytes(dir.file(name), content);
    return dir.file(name);
  };
  EXPECT_EQ(uxt_theme_add_color_table(dir.file("missing.xml").c_str()), nullptr);
  EXPECT_EQ(uxt_theme_add_color_table(nullptr), nullptr);
  // A well-formed table with no entries is refused like a missing file, and one font lacking its
  // family attribute gets the whole font table refused.
  EXPECT_EQ(uxt_theme_add_color_table(file("empty.xml", "<ColorTable></ColorTable>").c_str()), nullptr);
  EXPECT_EQ(uxt_theme_add_color_table(file("junk.xml", "\x01\x02 not xml <<<<").c_str()), nullptr);
  EXPECT_EQ(
      uxt_theme_add_font_table(file("nofamily.xml", "<FontTable><Font code=\"T\"/></FontTable>").c_str()),
      nullptr);
  EXPECT_EQ(uxt_theme_set_color_table(nullptr), UXT_THEME_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(uxt_theme_delete_font_table(nullptr), UXT_THEME_ERROR_INVALID_PARAMETER);
}

TEST(ThemeServiceTest, StylesOverrideAndObjectsTakeColours) {
  pictavo::test::ensureElm();
  TempDir dir;
  // "#FF000080" reads as RRGGBBAA, giving 255, 0, 0, 128. The six-digit "#00FF00" and "#010203"
  // take alpha 255. "red" is not hex, so BAD never resolves while the rest of the table loads.
  ASSERT_TRUE(
      pictavo::test::writeFileBytes(dir.file("colors.xml"),
                                    "<ColorTable>\n"
                                    "  <Color code=\"X1\" main=\"#FF000080\" outline=\"#00FF00\"/>\n"
                                    "  <Color code=\"X2\" main=\"#010203\"/>\n"
                                    "  <Color code=\"BAD\" main=\"red\"/>\n"
                                    "  <Theme style=\"2\"><Color code=\"X2\" main=\"#0A0B0C\"/></Theme>\n"
                                    "</ColorTable>\n"));
  Uxt_Theme_Color_Table* table = uxt_theme_add_color_table(dir.file("colors.xml").c_str());
  ASSERT_NE(table, nullptr);
  uxt_theme_set_style(0);
  uxt_theme_set_color_table(table);
  int r, g, b, a, orr, og, ob, oa, sr, sg, sb, sa;
  ASSERT_EQ(uxt_theme_get_color("X1", &r, &g, &b, &a, &orr, &og, &ob, &oa, &sr, &sg, &sb, &sa),
            UXT_THEME_ERROR_NONE);
  EXPECT_EQ((Ints{r, g, b, a}), (Ints{255, 0, 0, 128}));
  EXPECT_EQ((Ints{orr, og, ob, oa}), (Ints{0, 255, 0, 255}));
  EXPECT_EQ((Ints{sr, sg, sb, sa}), (Ints{255, 0, 0, 128}));  // the shadow defaults to the main colour
  EXPECT_EQ(colour("BAD"), Ints{});
  EXPECT_EQ(colour("X2"), (Ints{1, 2, 3, 255}));
  // Under style 2 the Theme block's X2 wins, so #0A0B0C gives 10, 11, 12. Setting style 0 again
  // brings back the base entry before the object checks.
  uxt_theme_set_style(2);
  EXPECT_EQ(colour("X2"), (Ints{10, 11, 12, 255}));
  uxt_theme_set_style(0);
  Evas_Object* win = pictavo::test::createTestWindow(100, 100);
  Evas_Object* rect = evas_object_rectangle_add(evas_object_evas_get(win));
  // The expected value below scales each channel by alpha, 255 * 128 / 255 = 128.
  ASSERT_EQ(uxt_theme_object_set_color(rect, "X1"), UXT_THEME_ERROR_NONE);
  evas_object_color_get(rect, &r, &g, &b, &a);
  EXPECT_EQ((Ints{r, g, b, a}), (Ints{128, 0, 0, 128}));  // premultiplied: red 255 at alpha 128
  EXPECT_EQ(uxt_theme_object_set_color(rect, "NOPE"), UXT_THEME_ERROR_NOT_FOUND);
  EXPECT_EQ(uxt_theme_object_set_color(nullptr, "X1"), UXT_THEME_ERROR_INVALID_PARAMETER);
  Evas_Object* button = elm_button_add(win);
  // This sets the colour class named by the first code in the button's edje layout to the second
  // code's colour. A plain rectangle has no layout to edit, so the same call on it gives
  // NOT_SUPPORTED.
  EXPECT_EQ(uxt_theme_object_replace_color(button, "B043", "X2"), UXT_THEME_ERROR_NONE);
  EXPECT_TRUE(edje_object_color_class_get(elm_layout_edje_get(button), "B043", &r, &g, &b, &a, &orr, &og, &ob,
                                          &oa, &sr, &sg, &sb, &sa));
  EXPECT_EQ((Ints{r, g, b}), (Ints{1, 2, 3}));
  EXPECT_EQ(uxt_theme_object_replace_color(rect, "B043", "X2"), UXT_THEME_ERROR_NOT_SUPPORTED);
  evas_object_del(win);
  uxt_theme_delete_color_table(table);
}

TEST(NotificationTest, PostedTextsAreKeptAndToastedOnTheWindow) {
  pictavo::test::ensureElm();
  // Posted texts stay in a list until cleared, so the list is emptied first to make the counts
  // below exact.
  notification_clear_posted();
  EXPECT_EQ(notification_status_message_post(nullptr), NOTIFICATION_ERROR_INVALID_PARAMETER);
  Evas_Object* win = pictavo::test::createTestWindow(480, 800);
  // The toast needs a window, but a post without one still records its text, as the post after the
  // window is deleted shows.
  notification_set_window(win);
  EXPECT_EQ(notification_status_message_post("Saved."), NOTIFICATION_ERROR_NONE);
  ASSERT_EQ(notification_get_posted_count(), 1u);
  EXPECT_EQ(take(notification_get_posted(0)), "Saved.");
  EXPECT_EQ(notification_get_posted(1), nullptr);
  Evas* evas = evas_object_evas_get(win);
  EXPECT_NE(evas_object_name_find(evas, NOTIFICATION_TOAST_NAME), nullptr);
  // The toast goes by itself after about two seconds.
  EXPECT_TRUE(pictavo::test::runMainLoopUntil(
      [&] { return evas_object_name_find(evas, NOTIFICATION_TOAST_NAME) == nullptr; }, 5.0));
  // A deleted window is forgotten, also one deleted while its events are
  // frozen: posting later only logs.
  evas_object_del(win);
  // The post still succeeds and its text is counted; only the toast has no window to appear on.
  EXPECT_EQ(notification_status_message_post("After"), NOTIFICATION_ERROR_NONE);
  EXPECT_EQ(notification_get_posted_count(), 2u);
  notification_clear_posted();
  EXPECT_EQ(notification_get_posted_count(), 0u);
  Evas_Object* frozen = pictavo::test::createTestWindow(100, 100);
  notification_set_window(frozen);
  evas_object_freeze_events_set(frozen, EINA_TRUE);
  evas_object_del(frozen);
  // get_window returning null shows the service dropped the deleted window even though its events
  // were frozen when it went.
  EXPECT_EQ(notification_get_window(), nullptr);
}

TEST(FeedbackAndSettingsTest, PlayNeedsInitialisationAndTheLanguageComesFromTheEnvironment) {
  ScopedEnv quiet("PICTAVO_NO_SOUND", "1");
  while (feedback_is_initialized()) feedback_deinitialize();
  // The loop above may need several deinitialize calls to end the initialised state, so play and
  // deinitialize here both meet an uninitialised service.
  EXPECT_EQ(feedback_play(FEEDBACK_PATTERN_TAP), FEEDBACK_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(feedback_deinitialize(), FEEDBACK_ERROR_NOT_INITIALIZED);
  const int before = feedback_get_play_count();
  ASSERT_EQ(feedback_initialize(), FEEDBACK_ERROR_NONE);
  EXPECT_EQ(feedback_play(FEEDBACK_PATTERN_TAP), FEEDBACK_ERROR_NONE);
  // An unknown pattern is refused and not counted, so of the two plays the count rises by one.
  EXPECT_EQ(feedback_play(static_cast<feedback_pattern_e>(99)), FEEDBACK_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(feedback_get_play_count(), before + 1);
  EXPECT_EQ(feedback_deinitialize(), FEEDBACK_ERROR_NONE);
  EXPECT_FALSE(feedback_is_initialized());

  // With these three unset, LANG alone decides: "de_DE.UTF-8" loses its codeset and gives "de_DE".
  // Then LC_ALL takes over: "fr_FR@euro" loses its modifier, and the C and POSIX locales give
  // "en_US".
  ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), language("LANGUAGE", nullptr);
  ScopedEnv lang("LANG", "de_DE.UTF-8");
  auto get = [] {
    char* value = nullptr;
    EXPECT_EQ(system_settings_get_value_string(SYSTEM_SETTINGS_KEY_LOCALE_LANGUAGE, &value),
              SYSTEM_SETTINGS_ERROR_NONE);
    return take(value);
  };
  EXPECT_EQ(get(), "de_DE");
  setenv("LC_ALL", "fr_FR@euro", 1);
  EXPECT_EQ(get(), "fr_FR");
  setenv("LC_ALL", "C", 1);
  setenv("LANG", "POSIX", 1);
  EXPECT_EQ(get(), "en_US");
  EXPECT_EQ(system_settings_get_value_string(SYSTEM_SETTINGS_KEY_LOCALE_LANGUAGE, nullptr),
            SYSTEM_SETTINGS_ERROR_INVALID_PARAMETER);
}

// The pictures variable ends in a slash, yet the root comes back without one, so the mapped path
// has a single slash after Pictures.
TEST(StorageTest, InternalStorageIsThePicturesFolder) {
  TempDir dir;
  ScopedEnv root("PICTAVO_STORAGE_ROOT", nullptr);
  ScopedEnv pictures("XDG_PICTURES_DIR", (dir.path() + "/Pictures/").c_str());
  EXPECT_EQ(take(storage_get_internal_root()), dir.path() + "/Pictures");
  // The device media prefix is replaced by the internal root and the rest is kept.
  EXPECT_EQ(take(storage_map_device_path("/opt/usr/media/DCIM/Collage/a.jpg")),
            dir.path() + "/Pictures/DCIM/Collage/a.jpg");
  // Only whole path components match a root.
  EXPECT_EQ(take(storage_map_device_path("/opt/usr/mediax/a.jpg")), "/opt/usr/mediax/a.jpg");
  EXPECT_EQ(take(storage_map_device_path("/tmp/other.jpg")), "/tmp/other.jpg");
  EXPECT_EQ(storage_map_device_path(nullptr), nullptr);

  // The pictures folder need not exist yet: its nearest parent answers.
  struct statvfs info = {};
  EXPECT_EQ(storage_get_internal_memory_size(&info), STORAGE_ERROR_NONE);
  // f_blocks above zero shows a real file system was queried, not a zeroed struct passed back.
  EXPECT_GT(info.f_blocks, 0u);
  EXPECT_EQ(storage_get_internal_memory_size(nullptr), STORAGE_ERROR_INVALID_PARAMETER);
}

// With neither the card variable nor a storage root there is no external storage. Size fails, root
// is null, and a card device path maps to null instead of passing through the way internal misses
// do.
TEST(StorageTest, NoSdCardUnlessNamed) {
  ScopedEnv root("PICTAVO_STORAGE_ROOT", nullptr);
  ScopedEnv sd("PICTAVO_SDCARD_DIR", nullptr);
  struct statvfs info = {};
  EXPECT_NE(storage_get_external_memory_size(&info), STORAGE_ERROR_NONE);
  EXPECT_EQ(storage_get_external_root(), nullptr);
  EXPECT_EQ(storage_map_device_path("/opt/storage/sdcard/DCIM/Collage/x.jpg"), nullptr);

  TempDir card;
  ScopedEnv named("PICTAVO_SDCARD_DIR", card.path().c_str());
  EXPECT_EQ(storage_get_external_memory_size(&info), STORAGE_ERROR_NONE);
  EXPECT_EQ(take(storage_map_device_path("/opt/storage/sdcard/DCIM")), card.path() + "/DCIM");

  // A named folder that is not there is a card that was taken out.
  ScopedEnv gone("PICTAVO_SDCARD_DIR", (card.path() + "/missing").c_str());
  EXPECT_NE(storage_get_external_memory_size(&info), STORAGE_ERROR_NONE);
}

// Setting the storage root moves internal storage to root/internal. External storage becomes
// root/sdcard, which is present only once that folder exists.
TEST(StorageTest, OneVariableMovesBothStorages) {
  TempDir dir;
  ScopedEnv root("PICTAVO_STORAGE_ROOT", dir.path().c_str());
  EXPECT_EQ(take(storage_get_internal_root()), dir.path() + "/internal");
  struct statvfs info = {};
  EXPECT_NE(storage_get_external_memory_size(&info), STORAGE_ERROR_NONE);
  ASSERT_EQ(mkdir((dir.path() + "/sdcard").c_str(), 0755), 0);
  EXPECT_EQ(storage_get_external_memory_size(&info), STORAGE_ERROR_NONE);
  EXPECT_EQ(take(storage_map_device_path("/opt/storage/sdcard/DCIM/Collage")),
            dir.path() + "/sdcard/DCIM/Collage");
}
