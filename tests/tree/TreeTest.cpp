// The source tree's own rules: the module ladder of the README (every source
// on a rung, every include to the same or a lower rung), and generated files
// that their scripts still write exactly as committed.

#include <fnmatch.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

struct Rung {
  std::string name;
  std::vector<std::string> patterns;  // `folder/`, `folder`, `folder/CLy*Name` or `folder/File`
};

// The rows of the table under "How the code is laid out", lowest rung first.
std::vector<Rung> ladderOfReadme() {
  const std::string readme = readFile(kRoot / "README.md");
  const size_t section = readme.find("## How the code is laid out");
  std::vector<Rung> rungs;
  if (section == std::string::npos) return rungs;
  std::istringstream lines(readme.substr(section));
  const std::regex row(R"(^\| (\w+) \| ([^|]*) \|)"), pattern("`([^`]+)`");
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (line.rfind("|---", 0) == 0) continue;
    if (!std::regex_search(line, m, row)) {
      if (inTable) break;
      continue;
    }
    inTable = true;
    if (m[1] == "rung") continue;
    Rung rung{m[1], {}};
    const std::string cells = m[2];
    for (std::sregex_iterator it(cells.begin(), cells.end(), pattern), end; it != end; ++it)
      rung.patterns.push_back((*it)[1]);
    rungs.push_back(rung);
  }
  return rungs;
}

// The rung of a file (path relative to the root), by its most specific
// pattern; -1 when none matches.
int rungOf(const std::vector<Rung>& rungs, const std::string& file) {
  const std::string dir = fs::path(file).parent_path().string();
  const std::string stem = (fs::path(file).parent_path() / fs::path(file).stem()).string();
  int best = -1;
  size_t bestLength = 0;
  for (size_t i = 0; i < rungs.size(); ++i) {
    for (const std::string& p : rungs[i].patterns) {
      bool match;
      if (p.back() == '/')
        match = dir + "/" == p;
      else if (p.find('*') != std::string::npos)
        match = fnmatch(p.c_str(), stem.c_str(), FNM_PATHNAME) == 0;
      else
        match = dir == p || stem == p;
      if (match && p.size() >= bestLength) {
        best = static_cast<int>(i);
        bestLength = p.size();
      }
    }
  }
  return best;
}

// Sources of the program: everything but tests, benchmarks, fuzzers, tools,
// resources and build trees.
std::vector<std::string> sources() {
  static const std::vector<std::string> kSkipped = {"tests", "bench", "fuzz",    "tools",
                                                    "res",   "docs",  "scripts", "cmake"};
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(kRoot); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), kRoot).string();
    const std::string top = relative.substr(0, relative.find('/'));
    if (it->is_directory() && (top[0] == '.' || top.rfind("build", 0) == 0 ||
                               std::find(kSkipped.begin(), kSkipped.end(), top) != kSkipped.end())) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".c")) out.push_back(relative);
  }
  return out;
}

}  // namespace

TEST(Ladder, EveryIncludePointsToTheSameOrALowerRung) {
  const std::vector<Rung> rungs = ladderOfReadme();
  ASSERT_GE(rungs.size(), 8u) << "the README's ladder table was not found";
  const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  const std::vector<std::string> files = sources();
  ASSERT_GT(files.size(), 100u);
  for (const std::string& file : files) {
    const int rung = rungOf(rungs, file);
    if (rung < 0) {
      ADD_FAILURE() << file << " is on no rung of the README's ladder";
      continue;
    }
    std::istringstream lines(readFile(kRoot / file));
    std::string line;
    while (std::getline(lines, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include) || !fs::exists(kRoot / m[1].str())) continue;
      const int target = rungOf(rungs, m[1]);
      EXPECT_TRUE(target >= 0 && target <= rung)
          << file << " (" << rungs[rung].name << ") includes " << m[1] << " ("
          << (target >= 0 ? rungs[target].name : "no rung") << ")";
    }
  }
}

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
