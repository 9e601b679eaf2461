/*
 * Theme tests find compiled resources through $PICTAVO_RES_DIR and sources under
 * PICTAVO_SOURCE_DIR. They scan source files by suffix with sourceFiles and pull ids and signal
 * literals out of them with matchesOf. EdjeGroup loads one group of a compiled edje file into an
 * edit object on its own small window, so the tests can ask which parts it has, which programs
 * answer a signal and which programs emit one. If the group fails to load, every query answers
 * false.
 */
#include "tests/theme/ThemeTestSupport.h"

#include <fnmatch.h>
#include <regex.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace pictavo::theme_test {

// An unset or empty variable gives "", so resPath returns the relative path unchanged and it
// resolves against the working directory. Otherwise exactly one slash separates the two: "/r" and
// "x.edj" give "/r/x.edj".
std::string resDir() {
  const char* dir = getenv("PICTAVO_RES_DIR");
  std::string path = dir ? dir : "";
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string resPath(const std::string& relative) {
  return resDir() + relative;
}

// PICTAVO_SOURCE_DIR is a macro set at build time, not an environment variable.
std::string sourcePath(const std::string& relative) {
  return std::string(PICTAVO_SOURCE_DIR) + "/" + relative;
}

// The names are copied into strings before the edje list is freed, so the result outlives it.
std::vector<std::string> groupsOf(const std::string& edj) {
  std::vector<std::string> groups;
  Eina_List* list = edje_file_collection_list(edj.c_str());
  Eina_List* l;
  void* name;
  EINA_LIST_FOREACH(list, l, name) groups.emplace_back(static_cast<const char*>(name));
  edje_file_collection_list_free(list);
  return groups;
}

EdjeGroup::EdjeGroup(const std::string& edj, const std::string& group) {
  mWin = pictavo::test::createTestWindow(64, 64);
  mEdje = edje_edit_object_add(evas_object_evas_get(mWin));
  // mLoaded stays false when the edit object cannot be made or the file or group does not load;
  // hasPart, handles and emits then all return false.
  mLoaded = mEdje && edje_object_file_set(mEdje, edj.c_str(), group.c_str());
}

EdjeGroup::~EdjeGroup() {
  evas_object_del(mWin);
}

bool EdjeGroup::hasPart(const char* part) const {
  return mLoaded && edje_edit_part_exist(mEdje, part);
}

namespace {

bool globMatch(const char* pattern, const char* text) {
  // A program with no source pattern therefore accepts every source.
  if (!pattern || !*pattern) return true;  // no pattern: any
  return fnmatch(pattern, text, 0) == 0;
}

template <typename Fn>
bool anyProgram(Evas_Object* edje, Fn fn) {
  bool found = false;
  Eina_List* programs = edje_edit_programs_list_get(edje);
  Eina_List* l;
  void* name;
  EINA_LIST_FOREACH(programs, l, name) {
    if (fn(static_cast<const char*>(name))) {
      found = true;
      break;
    }
  }
  edje_edit_string_list_free(programs);
  return found;
}

// Copies and releases a string owned by edje_edit; a null string becomes "".
std::string take(const char* s) {
  std::string out = s ? s : "";
  if (s) edje_edit_string_free(s);
  return out;
}

}  // namespace

bool EdjeGroup::handles(const char* signal, const char* source) const {
  if (!mLoaded) return false;
  return anyProgram(mEdje, [&](const char* program) {
    std::string sig = take(edje_edit_program_signal_get(mEdje, program));
    std::string src = take(edje_edit_program_source_get(mEdje, program));
    // The program's signal is the glob and the asked signal the text, so a program on "mouse,*"
    // handles "mouse,down,1". Programs without a signal never count.
    return !sig.empty() && globMatch(sig.c_str(), signal) && globMatch(src.c_str(), source);
  });
}

bool EdjeGroup::emits(const char* signal, const char* source) const {
  if (!mLoaded) return false;
  return anyProgram(mEdje, [&](const char* program) {
    // Only signal-emitting actions count; their state holds the emitted signal and state2 its
    // source, both compared exactly, not as globs.
    if (edje_edit_program_action_get(mEdje, program) != EDJE_ACTION_TYPE_SIGNAL_EMIT) return false;
    return take(edje_edit_program_state_get(mEdje, program)) == signal &&
           take(edje_edit_program_state2_get(mEdje, program)) == source;
  });
}

std::vector<SourceFile> sourceFiles(const std::string& folder, const std::vector<std::string>& suffixes) {
  std::vector<SourceFile> files;
  std::error_code ec;
  // The error_code overload makes a missing folder yield an empty list instead of throwing.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sourcePath(folder), ec)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    // A suffix may be a whole file name ("CLyThemeNames.h"), since only the end of the path is
    // compared.
    if (std::none_of(suffixes.begin(), suffixes.end(), [&](const std::string& s) {
          return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
        }))
      continue;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    files.push_back({path, text.str()});
  }
  return files;
}

// `group` picks the parenthesised subexpression to return (0 is the whole match). A group number
// above the pattern's count returns nothing, and a group that took no part in one match is skipped
// while the scan goes on.
std::vector<std::string> matchesOf(const std::string& text, const char* pattern, size_t group) {
  regex_t re;
  if (regcomp(&re, pattern, REG_EXTENDED) != 0) {
    ADD_FAILURE() << "bad expression " << pattern;
    return {};
  }
  std::vector<std::string> out;
  std::vector<regmatch_t> m(re.re_nsub + 1);
  const char* at = text.c_str();
  int flags = 0;
  while (group <= re.re_nsub && regexec(&re, at, m.size(), m.data(), flags) == 0) {
    if (m[group].rm_so >= 0) out.emplace_back(at + m[group].rm_so, at + m[group].rm_eo);
    // An empty match still advances one character, so the loop cannot stall on the same position.
    at += m[0].rm_eo > 0 ? m[0].rm_eo : 1;  // an empty match still moves on
    // From the second search on, '^' must not match at the resumed position, which is not a line
    // start.
    flags = REG_NOTBOL;
    if (at > text.c_str() + text.size()) break;
  }
  regfree(&re);
  return out;
}

}  // namespace pictavo::theme_test
