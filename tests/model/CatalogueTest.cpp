#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "model/style/CLyGridImageInfo.h"
#include "model/style/CLyGridImageLayoutInfo.h"
#include "model/style/CLyMultiGridStyleManager.h"
#include "tests/model/ModelTestHelp.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using pictavo::test::LogCapture;

namespace {

class Catalogue : public ::testing::Test {
 protected:
  // Tests that load other resource folders leave the shipped catalogue behind.
  void TearDown() override { ASSERT_TRUE(catalogue().initialize()); }
  CLyMultiGridStyleManager& catalogue() { return pictavo::test::loadedCatalogue(); }
};

// Each count has its layouts (loaded once however often asked), every one
// with a cell per photo and a thumbnail of its own in the resources; counts
// and indexes outside the catalogue have none.
TEST_F(Catalogue, LoadsTheShippedLayoutsOnceWithTheirCellsAndThumbnails) {
  ASSERT_TRUE(catalogue().initialize());
  ASSERT_TRUE(catalogue().initialize());
  const std::string images = std::string(getenv("PICTAVO_RES_DIR")) + "/images/layout_2depth/";
  std::set<std::string> thumbnails;
  for (int n = 1; n <= 8; ++n) {
    const int count = catalogue().getLayoutCount(n);
    EXPECT_EQ(count > 0, n >= 2 && n <= 6) << n;
    EXPECT_EQ(catalogue().getGridLayoutCount(n), count);
    EXPECT_EQ(CLyMultiGridStyleManager::getThumbnailCount(n), count);
    for (int i = -1; i <= count; ++i) {
      const bool inside = i >= 0 && i < count;
      const CLyGridImageLayoutInfo* layout = catalogue().getGridImageLayout(n, i);
      EXPECT_EQ(layout != nullptr, inside) << n << "/" << i;
      if (layout) {
        EXPECT_EQ(layout->getImageCount(), n);
      }
      for (bool pressed : {false, true}) {
        const std::string name = catalogue().getLayoutThumbnailPath(n, i, pressed);
        EXPECT_EQ(!name.empty(), inside) << n << "/" << i;
        if (inside) {
          EXPECT_TRUE(fs::exists(images + name) && thumbnails.insert(name).second) << name;
        }
      }
    }
  }
  float out[6][4] = {};
  ASSERT_TRUE(catalogue().getDrawRects(2, 3, 0, out));
  EXPECT_TRUE(out[0][2] == 0.5f && out[1][0] == 0.5f);
  for (int k = 2; k < 6; ++k)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(out[k][j], 0.0f);  // only the layout's cells are filled
  out[0][0] = 5;  // a missing layout leaves the output alone and still answers true
  EXPECT_TRUE(catalogue().getDrawRects(3, 0, 40, out));
  EXPECT_FLOAT_EQ(out[0][0], 5.0f);
  EXPECT_FALSE(catalogue().getDrawRects(7, 0, 0, out));
}

// A spoiled file stops its count and the later ones, logged, never thrown.
TEST_F(Catalogue, BrokenFilesStopTheirCountAndTheLaterOnes) {
  pictavo::test::TempDir dir;
  fs::create_directories(dir.path() + "/styles/grid");
  for (int n = 2; n <= 6; ++n) {
    const std::string name = "/styles/grid/styleimage" + std::to_string(n) + ".json";
    fs::copy_file(std::string(getenv("PICTAVO_RES_DIR")) + name, dir.path() + name);
  }
  const std::string res = dir.path() + "/";
  for (const char* content :
       {"{not json", "", R"({"layouts": [{"images": [{"rect": [0,0,1,1], "handlers": []}]}]})",
        R"({"other": []})"}) {
    std::ofstream(res + "styles/grid/styleimage3.json", std::ios::trunc) << content;
    LogCapture capture;
    EXPECT_FALSE(catalogue().initialize(res)) << content;
    EXPECT_FALSE(capture.lines().empty()) << content;
    EXPECT_EQ(catalogue().getLayoutCount(2), 2);
    EXPECT_EQ(catalogue().getLayoutCount(3) + catalogue().getLayoutCount(5), 0);
    EXPECT_EQ(catalogue().getGridImageLayout(5, 0), nullptr);
  }
  fs::remove(res + "styles/grid/styleimage2.json");
  EXPECT_FALSE(catalogue().initialize(res));
  EXPECT_EQ(catalogue().getLayoutCount(2), 0);
}

}  // namespace
