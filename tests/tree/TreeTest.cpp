// The source tree's own rules: the module ladder of the README (every source
// on a rung, every include to the same or a lower rung), and generated files
// that their scripts still write exactly as committed.

#include <fnmatch.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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

// The backquoted names of a text.
std::vector<std::string> quoted(const std::string& text) {
  std::vector<std::string> out;
  for (size_t open = text.find('`'); open != std::string::npos; open = text.find('`', open)) {
    const size_t close = text.find('`', open + 1);
    if (close == std::string::npos) break;
    out.push_back(text.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return out;
}

// The rows "| rung | `folder`... | ... |" of the table under "How the code is
// laid out", lowest rung first. (std::regex trips a false GCC warning under
// the address sanitizer.)
std::vector<Rung> ladderOfReadme() {
  const std::string readme = readFile(kRoot / "README.md");
  const size_t section = readme.find("## How the code is laid out");
  std::vector<Rung> rungs;
  if (section == std::string::npos) return rungs;
  std::istringstream lines(readme.substr(section));
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    if (line.rfind("|---", 0) == 0) continue;
    const size_t first = line.find(" | "),
                 second = first == std::string::npos ? first : line.find(" | ", first + 3);
    if (line.rfind("| ", 0) != 0 || second == std::string::npos) {
      if (inTable) break;
      continue;
    }
    inTable = true;
    const std::string name = line.substr(2, first - 2);
    if (name != "rung") rungs.push_back({name, quoted(line.substr(first + 3, second - first - 3))});
  }
  return rungs;
}

// The quoted name of an `#include "name"` line, or "".
std::string includedName(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  const size_t open = line.find('"', i + 7),
               close = open == std::string::npos ? open : line.find('"', open + 1);
  return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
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
      const std::string included = includedName(line);
      if (included.empty() || !fs::exists(kRoot / included)) continue;
      const int target = rungOf(rungs, included);
      EXPECT_TRUE(target >= 0 && target <= rung)
          << file << " (" << rungs[rung].name << ") includes " << included << " ("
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
