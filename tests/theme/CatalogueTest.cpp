// Every string id the code uses ("IDS_..." in the sources) has a text in
// every catalogue under res/locale, and every translation keeps the printf
// formats of the English text, in order; each catalogue is compiled.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/theme/ThemeTestSupport.h"

using namespace pictavo::theme_test;

namespace {

using Catalogue = std::map<std::string, std::string>;

// The unescaped text of a run of "..." pieces.
std::string unquote(const std::string& line) {
  // Takes the text between the first and the last double quote, so `msgstr "a\"b"` yields `a"b`.
  // After a backslash the next character is kept, with n and t turned into newline and tab. With
  // fewer than two quotes the result is "".
  std::string out;
  size_t start = line.find('"');
  size_t end = line.rfind('"');
  if (start == std::string::npos || end <= start) return out;
  for (size_t i = start + 1; i < end; ++i) {
    // A backslash just before the closing quote has no character after it inside the range, so it
    // is copied as is.
    if (line[i] == '\\' && i + 1 < end) {
      char c = line[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += line[i];
    }
  }
  return out;
}

// Only lines starting with "msgid " or "msgstr " open a value; a bare "..." line extends whichever
// was opened last. A pair is stored when the next msgid starts and once at the end. An entry with
// an empty id, like the header, is never stored, and an unreadable file gives an empty catalogue.
Catalogue readPo(const std::string& path) {
  Catalogue entries;
  std::ifstream in(path);
  std::string line, id, text, *current = nullptr;
  auto flush = [&] {
    // A repeated id keeps the text of its last occurrence.
    if (!id.empty()) entries[id] = text;
    id.clear();
    text.clear();
  };
  while (std::getline(in, line)) {
    if (line.rfind("msgid ", 0) == 0) {
      flush();
      id = unquote(line);
      current = &id;
    } else if (line.rfind("msgstr ", 0) == 0) {
      text = unquote(line);
      current = &text;
    } else if (!line.empty() && line[0] == '"' && current) {
      *current += unquote(line);
    }
  }
  flush();
  return entries;
}

// Returns the conversion specifiers in order, including "%%" and positional ones such as "%1$s".
// "%d of %s" gives {"%d", "%s"}, so a reordered translation fails the comparison below.
std::vector<std::string> formats(const std::string& text) {
  return matchesOf(
      text,
      "%([0-9]+\\$)?[-+ #0']*([0-9]+|\\*)?(\\.([0-9]+|\\*))?(hh|h|ll|l|L|q|j|z|t)?[diouxXeEfFgGaAcspn%]");
}

std::set<std::string> idsInCode() {
  std::set<std::string> ids;
  for (const char* folder : {"app-entry", "app-assist", "common", "misc", "launcher", "manager", "model",
                             "control", "animation", "view", "image-editor", "codec", "platform"}) {
    for (const SourceFile& f : sourceFiles(folder, {".cpp", ".h", ".c"})) {
      for (const std::string& id : matchesOf(f.text, "IDS_[A-Z0-9_]+")) ids.insert(id);
    }
  }
  return ids;
}

}  // namespace

TEST(CatalogueTest, EveryIdOfTheCodeIsTranslatedEverywhereWithTheSameFormats) {
  const std::set<std::string> ids = idsInCode();
  ASSERT_FALSE(ids.empty());
  const auto files = sourceFiles("res/locale", {".po"});
  ASSERT_GE(files.size(), 3u) << "English and at least two more languages";
  std::map<std::string, Catalogue> catalogues;
  for (const SourceFile& f : files) {
    // Takes the file name without ".po": for ".../ko.po" the length is size - slash - 4, which
    // removes the slash and the three-character suffix, giving "ko".
    const std::string lang = f.path.substr(f.path.rfind('/') + 1, f.path.size() - f.path.rfind('/') - 4);
    catalogues[lang] = readPo(f.path);
    struct stat st;
    EXPECT_EQ(stat(resPath("locale/" + lang + "/LC_MESSAGES/pictavo.mo").c_str(), &st), 0) << lang;
  }
  ASSERT_TRUE(catalogues.count("en"));
  const Catalogue& english = catalogues["en"];
  for (const auto& [lang, catalogue] : catalogues) {
    for (const std::string& id : ids) {
      auto it = catalogue.find(id);
      // An empty msgstr counts as missing, since gettext then shows the id itself.
      if (it == catalogue.end() || it->second.empty()) {
        ADD_FAILURE() << lang << ": no text for " << id;
        continue;
      }
      auto en = english.find(id);
      // Ids English lacks are already reported by the English pass, so there is no reference
      // format to compare here.
      if (en != english.end()) {
        EXPECT_EQ(formats(it->second), formats(en->second)) << lang << ": " << id;
      }
    }
    // The catalogues carry the same entries, so no language falls back to ids.
    for (const auto& [id, text] : english) {
      // This checks the other direction: English entries no longer used in the code are still
      // required in every catalogue.
      EXPECT_TRUE(catalogue.count(id)) << lang << " lacks " << id;
    }
  }
}
