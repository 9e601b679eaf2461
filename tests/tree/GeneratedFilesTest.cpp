// Generated files: running their scripts again gives exactly the committed
// copies, and each says at its top which script made it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = PICTAVO_SOURCE_DIR;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

TEST(GeneratedFiles, RegeneratingGivesTheCommittedCopies) {
  pictavo::test::TempDir out;
  for (const char* script : {"tools/gen_size_modifiers.py", "tools/gen_layouts.py"}) {
    const std::string command =
        "python3 '" + (kRoot / script).string() + "' --output '" + out.path() + "' > /dev/null";
    ASSERT_EQ(0, system(command.c_str())) << script;
  }
  size_t compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out.path())) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), out.path());
    const std::string fresh = readFile(entry.path());
    EXPECT_EQ(fresh, readFile(kRoot / relative)) << relative << " differs from what its script writes";
    EXPECT_NE(fresh.substr(0, 300).find("tools/gen_"), std::string::npos)
        << relative << " does not say which script made it";
    ++compared;
  }
  EXPECT_GE(compared, 5u + 1u + 2u * 28u);  // style files, design note, size-modifier classes
}
