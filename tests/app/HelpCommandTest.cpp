// `pictavo --help` and `--version` as whole processes ($PICTAVO_BIN): the
// help documents every option the render command's parser takes.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app-entry/CLyRenderCommand.h"

namespace {

struct Output {
  int status = -1;
  std::string text;  // stdout and stderr
};

Output runProgram(const std::string& args) {
  Output out;
  const char* bin = getenv("PICTAVO_BIN");
  if (!bin) {
    ADD_FAILURE() << "PICTAVO_BIN is not set";
    return out;
  }
  FILE* pipe = popen(("'" + std::string(bin) + "' " + args + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.text.append(buf, n);
  const int status = pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

}  // namespace

TEST(HelpCommand, HelpDocumentsEveryRenderOptionTheParserTakes) {
  const Output help = runProgram("--help");
  ASSERT_EQ(0, help.status);
  EXPECT_NE(help.text.find("--render OUT.jpg"), std::string::npos);
  EXPECT_NE(help.text.find("--screenshot OUT.png"), std::string::npos);
  ASSERT_GE(renderOptions().size(), 6u);
  for (const CLyRenderOption& option : renderOptions()) {
    const std::string name = option.name;
    EXPECT_NE(help.text.find("  " + name + " " + option.value), std::string::npos)
        << name << " is not in --help";
    // The parser reads the same option: without its value it is a bad value, not an unknown option.
    const Output render = runProgram("--render /nonexistent/out.jpg a.jpg b.jpg " + name);
    EXPECT_EQ(2, render.status) << name;
    EXPECT_NE(render.text.find("bad value for " + name), std::string::npos) << name << ": " << render.text;
  }
  const Output unknown = runProgram("--render /nonexistent/out.jpg a.jpg b.jpg --bogus 1");
  EXPECT_EQ(2, unknown.status);
  EXPECT_NE(unknown.text.find("unknown option --bogus"), std::string::npos);
  EXPECT_EQ(help.text.find("--bogus"), std::string::npos);

  const Output version = runProgram("--version");
  EXPECT_EQ(0, version.status);
  EXPECT_EQ(0u, version.text.rfind("pictavo ", 0)) << version.text;
  EXPECT_EQ(help.text, runProgram("-h").text);
}
