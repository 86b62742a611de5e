// The configuration at start-up and its write-back: lists and root folder read
// from tesk.cfg, recent directories read, reused, removed and added, exact bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "keyvalues/kv_parser.h"
#include "shell/app_config.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

// Fixtures are written with "\n" for reading and stored with CRLF, as a
// Windows editor leaves them; entries the save adds bring their own CRLF.
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class AppConfigFile : public ::testing::Test {
 protected:
  void load(const std::string& text) {
    test::writeFile(dir.path("tesk.cfg"), std::vector<uint8_t>(text.begin(), text.end()));
    app = AppConfig{};
    app.programDir = dir.dir().string();
    app.workDir = app.programDir;
    ASSERT_TRUE(loadConfig(app));
  }
  std::string saved() {
    EXPECT_TRUE(saveConfig(app));
    const std::vector<uint8_t> bytes = test::readFile(dir.path("tesk.cfg"));
    return std::string(bytes.begin(), bytes.end());
  }
  std::vector<std::string> recent() const {
    std::vector<std::string> paths;
    for (int i = 0; i < app.recentPaths.recentCount; ++i)
      paths.push_back(app.recentPaths.entries[static_cast<size_t>(i)].path);
    return paths;
  }

  test::TempDir dir;
  AppConfig app;
};

TEST_F(AppConfigFile, SixRecentDirectoriesKeepFour) {
  load(crlf(R"(// tesk configuration
"tesk"
{
	"shader" { "LightmappedGeneric" "Brush" }
	"WorkingDirectory"	"C:\one"	// newest
	"WorkingDirectory"	"C:\two"
	"WorkingDirectory"	"C:\three"

	"WorkingDirectory"	"C:\four"
	"WorkingDirectory"	"C:\five"	// old
	"WorkingDirectory"	"C:\six"
	"rootdirectory"	"materials"
}
)"));
  EXPECT_EQ(recent(), (std::vector<std::string>{"C:\\one", "C:\\two", "C:\\three", "C:\\four"}));
  EXPECT_EQ(app.workDir, "C:\\one");
  EXPECT_EQ(app.recentPaths.entries[3].label, "&4 C:\\four");
  EXPECT_EQ(saved(), crlf(R"(// tesk configuration
"tesk"
{
	"shader" { "LightmappedGeneric" "Brush" }
	"WorkingDirectory"	"C:\one"	// newest
	"WorkingDirectory"	"C:\two"
	"WorkingDirectory"	"C:\three"

	"WorkingDirectory"	"C:\four"
			// old
		
	"rootdirectory"	"materials"
}
)"));
}

// Start-up passes over entries that hold no string; the save reuses any entry
// in file order and keeps the letter case of the key it reuses.
TEST_F(AppConfigFile, KeysInAnyCaseAndValuesOfAnyKind) {
  load(R"("tesk"
{
	"workingdirectory"	"D:\lower"
	"WorkingDirectory"	{ "x" "y" }
	"WorkingDirectory"	7
	"WORKINGDIRECTORY"	"D:\upper"
}
)");
  EXPECT_EQ(recent(), (std::vector<std::string>{"D:\\lower", "D:\\upper"}));
  promoteRecentPaths(app.recentPaths, "E:\\new");
  EXPECT_EQ(saved(), R"("tesk"
{
	"workingdirectory"	"E:\new"
	"WorkingDirectory"	"D:\lower"
	"WorkingDirectory"	"D:\upper"
		
}
)");
}

TEST_F(AppConfigFile, WithoutRecentDirectoriesAddsThemAtTheStart) {
  load(crlf(R"(// settings
tesk
{
	"rootdirectory"	"textures"
}
)"));
  EXPECT_EQ(app.recentPaths.recentCount, 0);
  EXPECT_EQ(app.workDir, app.programDir);
  promoteRecentPaths(app.recentPaths, "C:\\maps");
  promoteRecentPaths(app.recentPaths, "C:\\maps\\sub");
  EXPECT_EQ(saved(),
            "// settings\r\n\"tesk\"\r\n{"
            "\r\n\"WorkingDirectory\" \"C:\\maps\\sub\" "
            "\r\n\"WorkingDirectory\" \"C:\\maps\" "
            "\r\n\t\"rootdirectory\"\t\"textures\"\r\n}\r\n");
  load(saved());
  EXPECT_EQ(recent(), (std::vector<std::string>{"C:\\maps\\sub", "C:\\maps"}));
  EXPECT_EQ(app.workDir, "C:\\maps\\sub");
}

// Two directories A (most recent) and B over a file that held one entry.
TEST_F(AppConfigFile, ReusedEntryThenAddedOne) {
  load(crlf(R"("tesk"
{
	"WorkingDirectory" "C:\third" // last used
	"rootdirectory" "materials"
}
)"));
  app.recentPaths = RecentPaths{};
  promoteRecentPaths(app.recentPaths, "C:\\b");
  promoteRecentPaths(app.recentPaths, "C:\\a");
  EXPECT_EQ(saved(), crlf(R"("tesk"
{
	"WorkingDirectory" "C:\a"
"WorkingDirectory" "C:\b"  // last used
	"rootdirectory" "materials"
}
)"));
}

// A directory promoted during the run must not push out one read at start-up
// while the list has room, and saving again writes the same file.
TEST_F(AppConfigFile, PromotedDirectoryKeepsTheOthers) {
  load(R"("tesk"
{
	"WorkingDirectory" "X:\x"
	"WorkingDirectory" "Y:\y"
}
)");
  promoteRecentPaths(app.recentPaths, "Z:\\z");
  const std::string expected = "\"tesk\"\n{\n\t\"WorkingDirectory\" \"Z:\\z\"\n\t\"WorkingDirectory\" \"X:\\x\""
                               "\r\n\"WorkingDirectory\" \"Y:\\y\" \n}\n";
  EXPECT_EQ(saved(), expected);
  EXPECT_EQ(saved(), expected);
  EXPECT_EQ(app.recentPaths.entries[2].node->state, 1);
  load(expected);
  EXPECT_EQ(recent(), (std::vector<std::string>{"Z:\\z", "X:\\x", "Y:\\y"}));
}

TEST_F(AppConfigFile, ListsAndRootFolder) {
  struct Case {
    const char* name;
    std::string body;
    std::string rootDir;
    std::string firstShader;  // "" for none
    std::string firstSurface;
  };
  const std::vector<Case> cases = {
      {"nothing configured", R"("other" "x")", "materials", "", ""},
      {"second rootdirectory counts", R"("rootdirectory" "a" "RootDirectory" "b")", "b", "", ""},
      {"rootdirectory without a string is ignored", R"("rootdirectory" "a" "rootdirectory" 5 "rootdirectory" { })",
       "a", "", ""},
      {"last shader and material blocks win",
       R"("shader" { "S1" "one" } "material" { "M1" "one" } "SHADER" { "S2" "two" } "Material" { "M2" "two" })",
       "materials", "S2", "M2"},
      {"only the root block's own keys", R"("nested" { "shader" { "S" "s" } "rootdirectory" "r" })", "materials", "",
       ""},
  };
  for (const Case& c : cases) {
    load("\"tesk\" { " + c.body + " }");
    EXPECT_EQ(app.rootDir, c.rootDir) << c.name;
    EXPECT_EQ(app.shaderList ? app.shaderList->key : "", c.firstShader) << c.name;
    EXPECT_EQ(app.surfaceList ? app.surfaceList->key : "", c.firstSurface) << c.name;
  }
}

TEST_F(AppConfigFile, PackFoldersAreReadAndKeptOrComeFromTheWorkingDirectory) {
  const std::string text = "\"tesk\"\n{\n\t\"GameDirectory\" \"C:\\mod\"\n\t\"stockdirectory\" \"C:\\hl2\\hl2_misc_dir.vpk\"\n"
                           "\t\"gamedirectory\" \"D:\\shared\"\n\t\"gamedirectory\" { }\n}\n";
  load(text);
  EXPECT_EQ(app.gameDirs, (std::vector<std::string>{"C:\\mod", "D:\\shared"}));
  EXPECT_EQ(app.stockDirs, (std::vector<std::string>{"C:\\hl2\\hl2_misc_dir.vpk"}));
  app.workDir = "E:\\other\\materials";
  EXPECT_EQ(packGameDirs(app), app.gameDirs);
  promoteRecentPaths(app.recentPaths, "Z:\\z");
  // Saving the recent directories keeps the entries as they were.
  const std::string entries = text.substr(9, text.size() - 11);
  EXPECT_NE(saved().find(entries), std::string::npos) << saved();

  load("\"tesk\" { \"rootdirectory\" \"materials\" }");
  struct Case {
    const char* workDir;
    std::vector<std::string> game;
  };
  const Case cases[] = {
      {"C:\\mod\\materials\\mymap\\walls", {"C:\\mod"}},
      {"C:\\mod\\Materials", {"C:\\mod"}},
      {"/home/me/mod/materials/mymap", {"/home/me/mod"}},
      {"C:\\mod\\textures", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    app.workDir = c.workDir;
    EXPECT_EQ(packGameDirs(app), c.game) << c.workDir;
  }
}

TEST_F(AppConfigFile, TextureChoicesAreReadAndWrittenOnlyWhenTheyDiffer) {
  // Untouched defaults leave the file as it was.
  const std::string plain = crlf("\"tesk\"\n{\n\t\"rootdirectory\" \"materials\"\n}\n");
  load(plain);
  EXPECT_FALSE(app.highQuality);
  EXPECT_EQ(app.normalFormat, TextureFormat::DXT1);
  EXPECT_TRUE(app.normalFromBrightness);
  EXPECT_EQ(saved(), plain);
  // Choices made add their entries; loading them back gives the choices.
  app.highQuality = true;
  app.normalFormat = TextureFormat::BGR888;
  app.normalFromBrightness = false;
  const std::string chosen = saved();
  EXPECT_NE(chosen.find("\"quality\" \"high\""), std::string::npos) << chosen;
  EXPECT_NE(chosen.find("\"normalformat\" \"bgr888\""), std::string::npos) << chosen;
  EXPECT_NE(chosen.find("\"normalsource\" \"normal\""), std::string::npos) << chosen;
  load(chosen);
  EXPECT_TRUE(app.highQuality);
  EXPECT_EQ(app.normalFormat, TextureFormat::BGR888);
  EXPECT_FALSE(app.normalFromBrightness);
  const ConvertOptions options = conversionOptions(app, 2);
  EXPECT_EQ(options.quality, EncoderQuality::High);
  EXPECT_EQ(options.normalFormat, TextureFormat::BGR888);
  EXPECT_EQ(options.normalSource, NormalSource::Normal);
  EXPECT_EQ(options.threads, 2);
  // An entry the file has is changed in place, in any case, even back to the default.
  load(crlf("\"tesk\"\n{\n\t\"Quality\" \"HIGH\"\n\t\"normalformat\" \"dxt5\"\n}\n"));
  EXPECT_TRUE(app.highQuality);
  EXPECT_EQ(app.normalFormat, TextureFormat::DXT5);
  app.highQuality = false;
  EXPECT_EQ(saved(), crlf("\"tesk\"\n{\n\t\"Quality\" \"fast\"\n\t\"normalformat\" \"dxt5\"\n}\n"));
}

TEST_F(AppConfigFile, UnreadableConfigurationIsReported) {
  test::MessageRecorder recorder;
  app.programDir = dir.dir().string();
  EXPECT_FALSE(loadConfig(app));
  const std::string unclosed = "\"tesk\" { \"a\" \"b\"";
  test::writeFile(dir.path("tesk.cfg"), std::vector<uint8_t>(unclosed.begin(), unclosed.end()));
  EXPECT_FALSE(loadConfig(app));
  const std::vector<Message>& shown = recorder.messages();
  ASSERT_EQ(shown.size(), 3u);  // the parser's syntax error comes before ours
  for (size_t i : {0u, 2u}) {
    EXPECT_EQ(shown[i].text, "Can't process configuration\nfile tesk.cfg");
    EXPECT_EQ(shown[i].caption, " tesk");
    EXPECT_EQ(shown[i].style, kIconWarning);
    EXPECT_EQ(shown[i].owner, nullptr);
  }
  EXPECT_EQ(shown[1].caption, " VMT parser");

  // Neither a folder nor a huge file by that name is read into memory.
  recorder.clear();
  std::filesystem::remove(dir.path("tesk.cfg"));
  std::filesystem::create_directory(dir.path("tesk.cfg"));
  EXPECT_FALSE(loadConfig(app));
  std::filesystem::remove(dir.path("tesk.cfg"));
  { std::ofstream huge(dir.path("tesk.cfg"), std::ios::binary); }
  std::filesystem::resize_file(dir.path("tesk.cfg"), uint64_t{20} << 30);  // sparse
  EXPECT_FALSE(loadConfig(app));
  ASSERT_EQ(recorder.messages().size(), 2u);
  for (const Message& m : recorder.messages()) EXPECT_EQ(m.text, "Can't process configuration\nfile tesk.cfg");
}

TEST_F(AppConfigFile, UnwritableConfigurationIsLeftAlone) {
  load("\"tesk\" { }");
  app.programDir = dir.path("missing");
  promoteRecentPaths(app.recentPaths, "C:\\x");
  EXPECT_FALSE(saveConfig(app));
  EXPECT_FALSE(test::fileExists(dir.path("missing")));
}

std::string shippedConfigDir() {
  std::string here = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
#if defined(_WIN32)
  if (!here.empty() && here[0] == '/') here = "Z:" + here;  // a native source path seen from Wine
#endif
  // A compiler cache may hand the compiler a source path relative to the
  // build folder, which is then a parent of the folder the test runs in.
  if (std::filesystem::path(here).is_relative()) {
    std::error_code error;
    for (auto at = std::filesystem::current_path(error); !error && !at.empty(); at = at.parent_path()) {
      const auto data = at / here / "data";
      if (std::filesystem::exists(data / "tesk.cfg", error)) return data.string();
      if (at == at.parent_path()) break;
    }
  }
  return (std::filesystem::path(here) / "data").string();
}

TEST(ShippedConfig, OffersShadersAndSurfaces) {
  AppConfig app;
  app.programDir = shippedConfigDir();
  ASSERT_TRUE(loadConfig(app)) << app.programDir;
  std::vector<std::string> shaders;
  for (const KvNode* n = app.shaderList; n; n = n->next.get()) {
    ASSERT_TRUE(n->value) << n->key;
    shaders.push_back(n->key);
  }
  EXPECT_EQ(shaders, (std::vector<std::string>{"LightmappedGeneric", "WorldVertexTransition", "UnlitGeneric",
                                               "VertexLitGeneric", "DecalModulate", "Water", "Refract"}));
  std::vector<std::string> surfaces;
  for (const KvNode* n = app.surfaceList; n; n = n->next.get()) {
    ASSERT_TRUE(n->value && !n->value->empty()) << n->key;
    surfaces.push_back(n->key);
  }
  ASSERT_EQ(surfaces.size(), 37u);
  EXPECT_EQ(surfaces.front(), "default");
  EXPECT_EQ(surfaces.back(), "flesh");
  EXPECT_EQ(app.rootDir, "materials");
  EXPECT_EQ(app.recentPaths.recentCount, 0);

  // The first run's save puts the working directory at the head of the root
  // block and leaves the rest of the shipped file as it was.
  test::TempDir dir;
  const std::vector<uint8_t> shipped = test::readFile(configPath(app.programDir));
  test::writeFile(dir.path("tesk.cfg"), shipped);
  app.programDir = dir.dir().string();
  ASSERT_TRUE(saveConfig(app));
  EXPECT_EQ(test::readFile(dir.path("tesk.cfg")), shipped);
  promoteRecentPaths(app.recentPaths, "C:\\mymod\\materialsrc");
  ASSERT_TRUE(saveConfig(app));
  const std::vector<uint8_t> bytes = test::readFile(dir.path("tesk.cfg"));
  const std::string head = "\"tesk\"\r\n{\r\n\"WorkingDirectory\" \"C:\\mymod\\materialsrc\" \r\n\t// Shaders";
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).substr(0, head.size()), head);
  EXPECT_EQ(bytes.size(), shipped.size() + head.size() - std::string("\"tesk\"\r\n{\r\n\t// Shaders").size());
}

}  // namespace
}  // namespace tesk
