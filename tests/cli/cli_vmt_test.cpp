// tesk-cli vmt, run as a user runs it: checks report the line of a syntax
// error; set and remove change only their entry and never leave a file that
// does not parse.
#include <gtest/gtest.h>

#include "tests/cli/cli_run.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using test::CliRun;
using test::runCli;

const char kMaterial[] =
    "\"LightmappedGeneric\"\r\n"
    "{\r\n"
    "\t// brick wall\r\n"
    "\t\"$basetexture\" \"walls/brick01\"\r\n"
    "\t\"$surfaceprop\" \"brick\"\r\n"
    "}\r\n";

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Runs "tesk-cli vmt" with `args` on a fresh copy of kMaterial at `path`; an
// empty argument stands for that path.
CliRun runVmtOnMaterial(const std::string& path, const std::vector<std::string>& args) {
  test::writeFile(path, bytesOf(kMaterial));
  std::vector<std::string> line = {"vmt"};
  for (const std::string& arg : args) line.push_back(arg.empty() ? path : arg);
  return runCli(line);
}

TEST(CliVmt, CheckReportsEachBrokenFileWithItsLine) {
  test::TempDir dir;
  test::writeFile(dir.path("good.vmt"), bytesOf(kMaterial));
  test::writeFile(dir.path("bad.vmt"), bytesOf("\"A\"\n{\n\t$key \"v\"\n}\n"));
  const CliRun run = runCli({"vmt", "check", dir.path("good.vmt"), dir.path("bad.vmt"), dir.path("none.vmt")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, dir.path("good.vmt") + ": ok\n");
  EXPECT_EQ(run.err, "tesk-cli: " + dir.path("bad.vmt") + ": syntax error in line 3\n"
                     "tesk-cli: " + dir.path("none.vmt") + ": can't read the file (missing or empty)\n");
}

TEST(CliVmt, SetAndRemoveChangeOnlyTheirEntry) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string result;
  };
  const Case cases[] = {
      {"replace a string", {"set", "", "$surfaceprop", "metal"},
       "\"LightmappedGeneric\"\r\n{\r\n\t// brick wall\r\n\t\"$basetexture\" \"walls/brick01\"\r\n"
       "\t\"$surfaceprop\" \"metal\"\r\n}\r\n"},
      {"add a number", {"set", "", "$alpha", "0.5", "--number"},
       "\"LightmappedGeneric\"\r\n{\r\n\"$alpha\" 0.50000 \r\n\t// brick wall\r\n"
       "\t\"$basetexture\" \"walls/brick01\"\r\n\t\"$surfaceprop\" \"brick\"\r\n}\r\n"},
      {"remove", {"remove", "", "$SURFACEPROP"},
       "\"LightmappedGeneric\"\r\n{\r\n\t// brick wall\r\n\t\"$basetexture\" \"walls/brick01\"\r\n}\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.path("wall.vmt");
    const CliRun run = runVmtOnMaterial(path, c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto bytes = test::readFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.result);
  }
}

TEST(CliVmt, RefusedEditsLeaveTheFileAsItWas) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"set", "", "$keywords", "say \"hi\""},
       "a value must not hold a double quote or a line break (a VMT file can't keep it)"},
      {{"set", "", "$keywords", "two\nlines"},
       "a value must not hold a double quote or a line break (a VMT file can't keep it)"},
      {{"set", "", "$alpha", "half", "--number"}, "'half' is not a number"},
      {{"set", "", "$alpha", "inf", "--number"}, "'inf' is not a number"},
      {{"remove", "", "$detail"}, "no entry '$detail'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    test::TempDir dir;
    const std::string path = dir.path("wall.vmt");
    const CliRun run = runVmtOnMaterial(path, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tesk-cli: " + path + ": " + c.error + "\n");
    EXPECT_EQ(test::readFile(path), bytesOf(kMaterial));
  }
  for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
           {"vmt"}, {"vmt", "frob"}, {"vmt", "set", "a.vmt", "k"}, {"vmt", "remove", "a.vmt"}}) {
    EXPECT_EQ(runCli(line).status, 2);
  }
}

}  // namespace
}  // namespace tesk
