// tesk-cli vmt, run as a user runs it: checks report the line of a syntax
// error; set and remove change only their entry and never leave a file that
// does not parse.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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
    "\t\"Proxies\" { \"Sine\" { \"sinemin\" 0 } }\r\n"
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

// One line per file: ok, or the file and the cause, never a crash or a hang
// on what is no VMT file at all.
TEST(CliVmt, CheckReportsEachFileThatCanNotBeReadWithItsCause) {
  test::TempDir dir;
  test::writeFile(dir.path("good.vmt"), bytesOf(kMaterial));
  test::writeFile(dir.path("empty.vmt"), {});
  {
    std::ofstream huge(dir.path("huge.vmt"), std::ios::binary);
  }
  std::filesystem::resize_file(dir.path("huge.vmt"), uint64_t{20} << 30);  // sparse
  struct Case {
    std::string text;
    std::string err;
  };
  const Case broken[] = {
      {"\"A\"\n{\n\t$key \"v\" [$X360\n}\n", "syntax error in line 3: ']' missing after the condition '['"},
      {"\"A\"\n{\n\t\"$k\" \"v\"\n\n\n", "syntax error in line 6: '}' missing at end of file"},
      {"\"A\"\n{\n\t\"$k\" \"v\n}\n", "syntax error in line 3: string runs past the end of the line"},
      {"\"A\" x\n{\n}\n", "syntax error in line 1: '{' expected after the name"},
  };
  std::vector<std::string> args = {"vmt", "check", dir.path("good.vmt")};
  std::string expected;
  for (size_t i = 0; i < std::size(broken); ++i) {
    const std::string path = dir.path("bad" + std::to_string(i) + ".vmt");
    test::writeFile(path, bytesOf(broken[i].text));
    args.push_back(path);
    expected += "tesk-cli: " + path + ": " + broken[i].err + "\n";
  }
  const Case unreadable[] = {
      {dir.path("none.vmt"), "no such file"},
      {dir.path("empty.vmt"), "the file is empty"},
      {dir.dir().string(), "it is a folder, not a file"},
      {"/dev/zero", "not a regular file (a device or a pipe)"},
      {dir.path("huge.vmt"), "the file is 20 GB; the most tesk reads of this kind is 16 MB"},
  };
  for (const Case& c : unreadable) {
    args.push_back(c.text);
    expected += "tesk-cli: " + c.text + ": " + c.err + "\n";
  }
  const CliRun run = runCli(args);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, dir.path("good.vmt") + ": ok\n");
  EXPECT_EQ(run.err, expected);

  // set and remove refuse what they can't read the same way, and write nothing.
  for (const char* sub : {"set", "remove"}) {
    const CliRun edit = sub == std::string("set") ? runCli({"vmt", sub, dir.dir().string(), "$k", "v"})
                                                  : runCli({"vmt", sub, "/dev/zero", "$k"});
    EXPECT_EQ(edit.status, 1) << sub;
    EXPECT_NE(edit.err.find(sub == std::string("set") ? "it is a folder, not a file" : "not a regular file"),
              std::string::npos)
        << edit.err;
  }
}

TEST(CliVmt, SetAndRemoveChangeOnlyTheirEntry) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string said;
    std::string result;
  };
  const Case cases[] = {
      {"replace a string", {"set", "", "$surfaceprop", "metal"}, "set $surfaceprop to metal",
       "\"LightmappedGeneric\"\r\n{\r\n\t// brick wall\r\n\t\"$basetexture\" \"walls/brick01\"\r\n"
       "\t\"$surfaceprop\" \"metal\"\r\n\t\"Proxies\" { \"Sine\" { \"sinemin\" 0 } }\r\n}\r\n"},
      {"add a number", {"set", "", "$alpha", "0.5", "--number"}, "set $alpha to 0.50000",
       "\"LightmappedGeneric\"\r\n{\r\n\"$alpha\" 0.50000 \r\n\t// brick wall\r\n"
       "\t\"$basetexture\" \"walls/brick01\"\r\n\t\"$surfaceprop\" \"brick\"\r\n"
       "\t\"Proxies\" { \"Sine\" { \"sinemin\" 0 } }\r\n}\r\n"},
      {"remove", {"remove", "", "$SURFACEPROP"}, "removed $SURFACEPROP",
       "\"LightmappedGeneric\"\r\n{\r\n\t// brick wall\r\n\t\"$basetexture\" \"walls/brick01\"\r\n"
       "\t\"Proxies\" { \"Sine\" { \"sinemin\" 0 } }\r\n}\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.path("wall.vmt");
    const CliRun run = runVmtOnMaterial(path, c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, path + ": " + c.said + "\n");
    const auto bytes = test::readFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.result);
    // -q does the same and says nothing.
    std::vector<std::string> quiet = c.args;
    quiet.push_back("-q");
    const CliRun silent = runVmtOnMaterial(path, quiet);
    EXPECT_EQ(silent.status, 0) << silent.err;
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(test::readFile(path), bytes);
  }
}

// What the tool says agrees with the file: an edit is one write, so when a
// write fails the file is as it was, and when it is said done it is done.
// (The edit and the blank-line removal were two writes; a failed second one
// was reported as "unchanged" over a file already edited.)
TEST(CliVmt, AFailedWriteLeavesTheFileAsItWasAndSaysSo) {
  test::TempDir dir;
  const std::string path = dir.path("wall.vmt");
  std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  // The sanitizer runtime must come first among the libraries; a preloaded one may precede it here.
  setenv("ASAN_OPTIONS", (options + (options.empty() ? "" : ":") + "verify_asan_link_order=0").c_str(), 1);
  setenv("LD_PRELOAD", TESK_FAIL_RENAME, 1);
  for (const char* at : {"1", "2"}) {
    SCOPED_TRACE(std::string("rename ") + at + " fails");
    setenv("TESK_FAIL_RENAME_AT", at, 1);
    const CliRun run = runVmtOnMaterial(path, {"remove", "", "$surfaceprop"});
    const bool edited = test::textOf(path).find("$surfaceprop") == std::string::npos;
    if (std::string(at) == "1") {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err,
                "tesk-cli: " + path + ": can't write the file: No space left on device; the file is unchanged\n");
      EXPECT_FALSE(edited);
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(edited);
    }
  }
  unsetenv("TESK_FAIL_RENAME_AT");
  unsetenv("LD_PRELOAD");
  options.empty() ? unsetenv("ASAN_OPTIONS") : setenv("ASAN_OPTIONS", options.c_str(), 1);
}

// The file is changed in place of the file a link names, and keeps its mode.
TEST(CliVmt, EditsKeepTheModeAndWriteThroughALink) {
  test::TempDir dir;
  const std::string real = dir.path("real.vmt");
  test::writeFile(real, bytesOf(kMaterial));
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  std::filesystem::create_symlink("real.vmt", dir.path("link.vmt"));
  const CliRun run = runCli({"vmt", "remove", dir.path("link.vmt"), "$surfaceprop"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.vmt")));
  EXPECT_EQ(test::textOf(real).find("$surfaceprop"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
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
      // A value never takes a block's place: the number used to be dropped
      // with exit status 0, the string to replace the block's entries.
      {{"set", "", "proxies", "1", "--number"}, "'proxies' is a block, not a value"},
      {{"set", "", "Proxies", "x"}, "'Proxies' is a block, not a value"},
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

// Without --strict a file is read as the game reads it; with it, only fully
// quoted text passes, with today's verdicts.
TEST(CliVmt, CheckReadsAsTheGameDoesAndStrictOnlyQuotedText) {
  struct Case {
    const char* text;
    std::string tolerant;  // "" when the file is ok
    std::string strict;
  };
  const Case cases[] = {
      {kMaterial, "", ""},
      {"LightmappedGeneric\n{\n\t$basetexture walls/brick01 // note\n}\n", "",
       "syntax error in line 3: key must be in double quotes"},
      {"\xEF\xBB\xBF#include \"base.vmt\"\rpatch\r{\r\t\"$a\" \"1\" [$X360]\r}", "",
       "syntax error in line 1: material name expected (letters and digits, or any text in double quotes), "
       "found byte 0xEF"},
      {"A\n{\n\t$k v\n\t$key\n", "syntax error in line 5: value missing after the key '$key' at end of file",
       "syntax error in line 3: key must be in double quotes"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = dir.path("m.vmt");
    test::writeFile(path, bytesOf(c.text));
    for (const bool strict : {false, true}) {
      const std::string& want = strict ? c.strict : c.tolerant;
      const CliRun run = strict ? runCli({"vmt", "check", "--strict", path}) : runCli({"vmt", "check", path});
      EXPECT_EQ(run.status, want.empty() ? 0 : 1) << strict;
      EXPECT_EQ(run.out, want.empty() ? path + ": ok\n" : "") << strict;
      EXPECT_EQ(run.err, want.empty() ? "" : "tesk-cli: " + path + ": " + want + "\n") << strict;
    }
  }
}

// The word after KEY is the value whatever it says; "--" ends the options.
// ("--help" there used to show the help and leave the file alone.)
TEST(CliVmt, TheWordAfterTheKeyIsTheValue) {
  struct Case {
    std::vector<std::string> args;
    std::string value;
  };
  const Case cases[] = {
      {{"set", "", "%keywords", "--help"}, "--help"},
      {{"set", "", "%keywords", "-q", "-q"}, "-q"},
      {{"set", "", "--", "%keywords", "--number"}, "--number"},
      {{"set", "-q", "", "%keywords", "-h", "--"}, "-h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    test::TempDir dir;
    const std::string path = dir.path("wall.vmt");
    const CliRun run = runVmtOnMaterial(path, c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(test::textOf(path).find("\"%keywords\" \"" + c.value + "\""), std::string::npos) << run.out;
  }
  EXPECT_EQ(runCli({"vmt", "set", "a.vmt", "--help"}).out.rfind("usage: tesk-cli vmt set", 0), 0u);
}

// set and remove read tolerantly: only the edited value changes, and it is
// written quoted; a removed entry takes its condition along.
TEST(CliVmt, EditsOfAFileWithoutQuotesChangeOnlyTheirEntry) {
  const std::string text =
      "LightmappedGeneric\r\n{\r\n\t$basetexture walls/brick01 // note\r\n"
      "\t$surfaceprop brick [$X360]\r\n\t$surfaceprop metal [!$X360]\r\n}\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string result;
  };
  const Case cases[] = {
      {{"set", "", "$basetexture", "walls/brick02"},
       "LightmappedGeneric\r\n{\r\n\t$basetexture \"walls/brick02\" // note\r\n"
       "\t$surfaceprop brick [$X360]\r\n\t$surfaceprop metal [!$X360]\r\n}\r\n"},
      // The entry the game takes on a PC is the one changed.
      {{"set", "", "$surfaceprop", "wood"},
       "LightmappedGeneric\r\n{\r\n\t$basetexture walls/brick01 // note\r\n"
       "\t$surfaceprop brick [$X360]\r\n\t$surfaceprop \"wood\" [!$X360]\r\n}\r\n"},
      {{"remove", "", "$surfaceprop"},
       "LightmappedGeneric\r\n{\r\n\t$basetexture walls/brick01 // note\r\n"
       "\t$surfaceprop brick [$X360]\r\n}\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    test::TempDir dir;
    const std::string path = dir.path("m.vmt");
    test::writeFile(path, bytesOf(text));
    std::vector<std::string> line = {"vmt"};
    for (const std::string& arg : c.args) line.push_back(arg.empty() ? path : arg);
    const CliRun run = runCli(line);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::textOf(path), c.result);
  }
}

}  // namespace
}  // namespace tesk
