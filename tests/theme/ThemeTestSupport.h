#pragma once
// Reading the compiled theme for the tests: files of the staged resource
// directory, their groups, parts and programs (through Edje_Edit), and the
// project's sources for the scans.

#define EDJE_EDIT_IS_UNSTABLE_AND_I_KNOW_ABOUT_IT
#include <Edje_Edit.h>
#include <Elementary.h>

#include <string>
#include <vector>

namespace pictavo::theme_test {

// The staged resource directory ($PICTAVO_RES_DIR), ending in '/'.
std::string resDir();
std::string resPath(const std::string& relative);
// The source tree (for the scans).
std::string sourcePath(const std::string& relative);

std::vector<std::string> groupsOf(const std::string& edj);

// One group of a compiled file opened for inspection on the test canvas.
class EdjeGroup {
 public:
  EdjeGroup(const std::string& edj, const std::string& group);
  ~EdjeGroup();
  EdjeGroup(const EdjeGroup&) = delete;
  EdjeGroup& operator=(const EdjeGroup&) = delete;
  bool loaded() const { return mLoaded; }
  bool hasPart(const char* part) const;
  // Some program listens for the signal from the source (edje glob patterns).
  bool handles(const char* signal, const char* source) const;
  // Some program emits the signal with the source.
  bool emits(const char* signal, const char* source) const;

 private:
  Evas_Object* mWin = nullptr;
  Evas_Object* mEdje = nullptr;
  bool mLoaded = false;
};

// Every file under `folder` (relative to the source tree) with one of the
// suffixes, with its content.
struct SourceFile {
  std::string path, text;
};
std::vector<SourceFile> sourceFiles(const std::string& folder, const std::vector<std::string>& suffixes);

// Every match of a POSIX extended expression in `text`, as the text of
// sub-expression `group` (0: the whole match). POSIX rather than std::regex:
// GCC's std::regex trips a false warning under the address sanitizer.
std::vector<std::string> matchesOf(const std::string& text, const char* pattern, size_t group = 0);

}  // namespace pictavo::theme_test
