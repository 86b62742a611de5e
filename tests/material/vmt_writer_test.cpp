// The material writer: new files as golden text, updates of real VMT files
// (everything not edited stays byte for byte), and the values that must not
// make a file unreadable.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "keyvalues/kv_edit.h"
#include "keyvalues/kv_parser.h"
#include "material/material_settings.h"
#include "material/vmt_writer.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

#ifdef _WIN32
const char kSep[] = "\\";
#else
const char kSep[] = "/";
#endif

std::string asText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
std::vector<uint8_t> asBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Golden texts are written with plain line feeds; the writer ends lines with CR LF.
std::string crlf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

bool hasEditMarks(const KvNode* first) {
  for (const KvNode* n = first; n; n = n->next.get())
    if (n->state != 0 || n->numberSet != 0 || hasEditMarks(n->children.get())) return true;
  return false;
}

// A configuration whose first shader is not the fallback head, so the two
// can be told apart.
constexpr const char* kConfig = R"("tesk"
{
  "shader" { "VertexLitGeneric" "Model" "UnlitGeneric" "Unlit" "LightmappedGeneric" "Brush" }
  "material" { "concrete" "Concrete" "metal" "Metal" }
})";

struct Fixture {
  test::TempDir dir;
  KvTree config;
  FileList files;
  MaterialPlace place;

  Fixture() {
    EXPECT_TRUE(readVMTMemory(kConfig, "tesk.cfg", config));
    place.workDir = dir.dir().string();
    place.shaderList = findKey(config.root->children.get(), "shader")->children.get();
    place.surfaceList = findKey(config.root->children.get(), "material")->children.get();
    for (const char* name : {"brick.vtf", "brick_normal.vtf", "brick_spec.vtf"}) files.images.push_back({name});
  }

  // Lists an existing VMT file as the file list would.
  void listMaterial(const std::string& name, const std::string& text) {
    test::writeFile(dir.path(name), asBytes(text));
    MaterialEntry entry;
    entry.fileName = name;
    ASSERT_TRUE(readVMT(dir.path(name), entry.tree, KvSyntax::Tolerant));
    files.materials.push_back(std::move(entry));
  }
  void addImage(const std::string& name) { files.images.push_back({name}); }
  int imagePosition(const std::string& name) const {
    for (size_t i = 0; i < files.images.size(); ++i)
      if (files.images[i].fileName == name) return static_cast<int>(i) + 1;
    return 0;
  }
  std::string file(const std::string& name) const { return asText(test::readFile(dir.path(name))); }
  // The entries whose summary the save derived anew: listMaterial leaves
  // every summary empty, so only a refreshed entry names its shader.
  std::vector<int> filled() const {
    std::vector<int> indices;
    for (size_t i = 0; i < files.materials.size(); ++i)
      if (!files.materials[i].shaderName.empty()) indices.push_back(static_cast<int>(i));
    return indices;
  }
};

MaterialSettings base(int baseTexture = 1) {
  MaterialSettings s;
  s.baseTexture = baseTexture;
  return s;
}

TEST(VmtWriterNewFile, LinesFollowTheTable) {
  struct Case {
    const char* name;
    std::function<void(MaterialSettings&)> set;
    const char* localPath;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"nothing chosen, below the root", [](MaterialSettings&) {}, "mymap",
       R"("VertexLitGeneric" {
    "$basetexture" "mymap\brick"
    "$surfaceprop" "concrete"
}
)"},
      {"in the root folder itself", [](MaterialSettings&) {}, "",
       R"("VertexLitGeneric" {
    "$basetexture" "brick"
    "$surfaceprop" "concrete"
}
)"},
      {"every line that can stand together",
       [](MaterialSettings& s) {
         s.shader = 2;
         s.surface = 1;
         s.bumpMap = 2;
         s.specularMask = 3;
         s.bumpAlphaMask = s.baseAlphaMask = true;
         s.contrastOn = true;
         s.contrast = readSettingNumber("1.0");
         s.saturationOn = true;
         s.saturation = 0.5f;
         s.decal = true;
         s.decalScale = 2;
         s.keywords = "wall brick";
       },
       "mymap\\walls",
       R"("LightmappedGeneric" {
    "$basetexture" "mymap\walls\brick"
    "$bumpmap" "mymap\walls\brick_normal"
    "$envmapmask" "mymap\walls\brick_spec"
    "$normalmapalphaenvmapmask" 1
    "$basemapalphaenvmapmask" 1
    "$envmapcontrast" 1.000000
    "$envmapsaturation" 0.500000
    "$decal" 1
    "$decalscale" 2.000000
    "%keywords" "wall brick"
    "$envmap" "env_cubemap"
    "$envmaptint" "[ 0.5020 0.5020 0.5020 ]"
    "$surfaceprop" "metal"
}
)"},
      {"a mask with transparency has no envmap",
       [](MaterialSettings& s) {
         s.specularMask = 3;
         s.translucent = true;
       },
       "",
       R"("VertexLitGeneric" {
    "$basetexture" "brick"
    "$envmapmask" "brick_spec"
    "$translucent" 1
    "$surfaceprop" "concrete"
}
)"},
      {"contrast after transparency turns it on again, with the chosen tint",
       [](MaterialSettings& s) {
         s.translucent = true;
         s.contrastOn = true;
         s.contrast = 0.25f;
         s.tint = 0x003300FF;
       },
       "",
       R"("VertexLitGeneric" {
    "$basetexture" "brick"
    "$translucent" 1
    "$envmapcontrast" 0.250000
    "$envmap" "env_cubemap"
    "$envmaptint" "[ 1.0000 0.0000 0.2000 ]"
    "$surfaceprop" "concrete"
}
)"},
      {"light turns it off",
       [](MaterialSettings& s) {
         s.saturationOn = true;
         s.selfIllum = true;
       },
       "",
       R"("VertexLitGeneric" {
    "$basetexture" "brick"
    "$envmapsaturation" 1.000000
    "$selfillum" 1
    "$surfaceprop" "concrete"
}
)"},
      {"nothing selected takes the first shader; a surface past the list is left out",
       [](MaterialSettings& s) {
         s.shader = -1;
         s.surface = 2;
         s.additive = s.passBullets = s.noCull = true;
       },
       "",
       R"("VertexLitGeneric" {
    "$basetexture" "brick"
    "$additive" 1
    "%compilepassbullets" 1
    "$nocule" 1
}
)"},
      {"quotes and line breaks are dropped from the keywords",
       [](MaterialSettings& s) {
         s.surface = -1;
         s.keywords = "say \"hi\"\r\nnow";
       },
       "",
       R"("VertexLitGeneric" {
    "$basetexture" "brick"
    "%keywords" "say hinow"
    "$surfaceprop" "concrete"
}
)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.place.localPath = c.localPath;
    MaterialSettings s = base();
    c.set(s);
    saveMaterial(-1, s, f.files, f.place);
    EXPECT_EQ(f.file("brick.vmt"), crlf(c.expected));
    // The new file is listed, read from disk, with its summary refreshed.
    ASSERT_EQ(f.files.materials.size(), 1u);
    EXPECT_EQ(f.files.materials[0].fileName, "brick.vmt");
    EXPECT_EQ(f.files.materials[0].tree.text, crlf(c.expected));
    EXPECT_EQ(f.filled(), std::vector<int>{0});
  }
}

TEST(VmtWriterNewFile, WithoutAShaderListTheHeadNamesTheBrushShader) {
  Fixture f;
  f.place.shaderList = nullptr;
  saveMaterial(-1, base(), f.files, f.place);
  EXPECT_EQ(f.file("brick.vmt"), crlf(R"("LightmappedGeneric" {
    "$basetexture" "brick"
    "$surfaceprop" "concrete"
}
)"));
}

TEST(VmtWriterNewFile, ListingRules) {
  {  // No base texture: no file, no entry.
    Fixture f;
    saveMaterial(-1, base(0), f.files, f.place);
    EXPECT_FALSE(test::fileExists(f.dir.path("brick.vmt")));
    EXPECT_TRUE(f.files.materials.empty());
  }
  {  // A listed name is replaced in its own position, not listed twice.
    Fixture f;
    f.listMaterial("a.vmt", "\"x\" { }");
    f.listMaterial("BRICK.vmt", "\"Old\" { \"k\" \"v\" }");
    saveMaterial(-1, base(), f.files, f.place);
    ASSERT_EQ(f.files.materials.size(), 2u);
    EXPECT_EQ(f.files.materials[1].fileName, "brick.vmt");
    EXPECT_EQ(f.files.materials[1].tree.root->key, "VertexLitGeneric");
    EXPECT_EQ(f.filled(), std::vector<int>{1});
  }
  {  // A full list: the file is written but not listed.
    Fixture f;
    f.files.materials.resize(kMaxFileListEntries);
    saveMaterial(-1, base(), f.files, f.place);
    EXPECT_TRUE(test::fileExists(f.dir.path("brick.vmt")));
    EXPECT_EQ(f.files.materials.size(), static_cast<size_t>(kMaxFileListEntries));
    EXPECT_TRUE(f.filled().empty());
  }
  {  // A folder that can't be written to: nothing changes, and the user is told why.
    Fixture f;
    f.place.workDir = f.dir.path("missing");
    test::MessageRecorder recorder;
    saveMaterial(-1, base(), f.files, f.place);
    EXPECT_TRUE(f.files.materials.empty());
    ASSERT_EQ(recorder.messages().size(), 1u);
    const std::string lead = f.dir.path("missing") + kSep + "brick.vmt:\ncan't write the file: ";
    EXPECT_EQ(recorder.messages()[0].text.substr(0, lead.size()), lead);
    EXPECT_GT(recorder.messages()[0].text.size(), lead.size());
    EXPECT_EQ(recorder.messages()[0].caption, " tesk");
    EXPECT_EQ(recorder.messages()[0].style, kMsgOk | kIconWarning);
  }
  {  // An existing material whose chosen texture has no listed file gets a new one.
    Fixture f;
    f.listMaterial("other.vmt", "\"x\" { }");
    saveMaterial(0, base(), f.files, f.place);
    EXPECT_TRUE(test::fileExists(f.dir.path("brick.vmt")));
    EXPECT_EQ(f.files.materials.size(), 2u);
    EXPECT_EQ(f.file("other.vmt"), "\"x\" { }");
  }
}

// Updates of real files: the expected text is the original with just the
// edited entries changed, and its blank lines gone.
TEST(VmtWriterUpdate, RealFilesKeepEverythingNotEdited) {
  TESK_REQUIRE_CORPUS();
  struct Case {
    const char* corpusFile;
    const char* localPath;
    std::function<void(MaterialSettings&, Fixture&)> set;
    std::function<void(std::string&)> expect;
  };
  const std::vector<Case> cases = {
      {"vmt/sfx/models/spacecode/glass.vmt", "models\\spacecode",
       [](MaterialSettings& s, Fixture& f) {
         f.addImage("glass_spec.vtf");
         s.specularMask = f.imagePosition("glass_spec.vtf");
         s.translucent = true;
         s.surface = 1;
       },
       [](std::string& t) {
         // Added after the brace; the mask with transparency keeps the
         // envmap on an update; "$selfillum" goes with its line.
         replaceOnce(t, "{\r\n", "{\r\n\"$envmapmask\" \"models\\spacecode\\glass_spec\" \r\n");
         replaceOnce(t, "\"models/spacecode/glass\"", "\"models\\spacecode\\glass\"");
         replaceOnce(t, "[ 1.0 1.0 1.0 ]", "[ 0.5020 0.5020 0.5020 ]");
         replaceOnce(t, "\t\"$selfillum\" 0\r\n", "");
       }},
      {"vmt/wire/bluredges.vmt", "",
       [](MaterialSettings& s, Fixture&) {
         s.shader = 2;
         s.surface = 9;
         s.keywords = "blur";
       },
       [](std::string& t) {
         // A new shader name, comments and nested blocks untouched.
         replaceOnce(t, "\"Refract\"\n{", "\"LightmappedGeneric\"\n{\r\n\"%keywords\" \"blur\" \r\n\"$basetexture\" \"bluredges\" ");
         while (t.find("\n\n") != std::string::npos) replaceOnce(t, "\n\n", "\n");
       }},
      {"vmt/wire/sprites/magic.vmt", "sprites",
       [](MaterialSettings& s, Fixture&) {
         s.shader = 1;
         s.surface = 9;
         s.contrastOn = true;
         s.contrast = 0.5f;
       },
       [](std::string& t) {
         // "UnLitGeneric" names the chosen shader already, letter case aside.
         replaceOnce(t, "{\n",
                     "{\r\n\"$envmaptint\" \"[ 0.5020 0.5020 0.5020 ]\" \r\n\"$envmap\" \"env_cubemap\" "
                     "\r\n\"$envmapcontrast\" 0.50000 \n");
         replaceOnce(t, "\"sprites/physring1-\"", "\"sprites\\magic\"");
         replaceOnce(t, "\t\"$additive\" 1\n", "");
         replaceOnce(t, "\n\n", "\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.corpusFile);
    Fixture f;
    f.place.localPath = c.localPath;
    std::string name = c.corpusFile;
    name = name.substr(name.rfind('/') + 1);
    const std::string stem = name.substr(0, name.size() - 4);
    const std::string original = asText(test::readFile(test::corpusPath(c.corpusFile)));
    f.listMaterial(name, original);
    f.addImage(stem + ".vtf");
    MaterialSettings s = base(f.imagePosition(stem + ".vtf"));
    c.set(s, f);
    saveMaterial(0, s, f.files, f.place);

    std::string expected = original;
    c.expect(expected);
    EXPECT_EQ(f.file(name), expected);
    // The entry holds the file as re-read, with no edit marks left over.
    EXPECT_EQ(f.files.materials[0].tree.text, expected);
    EXPECT_FALSE(hasEditMarks(f.files.materials[0].tree.root.get()));
    EXPECT_EQ(f.filled(), std::vector<int>{0});
  }
}

TEST(VmtWriterUpdate, FirstEntryOnlyNoculeGoesNewEntriesLastAddedFirst) {
  Fixture f;
  f.listMaterial("brick.vmt",
                 "\"LightmappedGeneric\"\r\n{\r\n\t\"$basetexture\" \"old\"\r\n\t\"$bumpmap\" \"a\"\r\n"
                 "\t\"$bumpmap\" \"b\"\r\n\t\"$nocule\" 1\r\n\t\"%keywords\" \"x\"\r\n}\r\n");
  MaterialSettings s = base();
  s.shader = 2;
  s.surface = 9;
  s.bumpMap = 2;
  s.translucent = s.additive = true;
  saveMaterial(0, s, f.files, f.place);
  EXPECT_EQ(f.file("brick.vmt"),
            "\"LightmappedGeneric\"\r\n{\r\n\"$additive\" 1 \r\n\"$translucent\" 1 \r\n\t\"$basetexture\" \"brick\"\r\n"
            "\t\"$bumpmap\" \"brick_normal\"\r\n\t\"$bumpmap\" \"b\"\r\n}\r\n");

  // Dropping the bump map removes only the first of the two as well.
  s.bumpMap = 0;
  s.translucent = s.additive = false;
  saveMaterial(0, s, f.files, f.place);
  EXPECT_EQ(f.file("brick.vmt"),
            "\"LightmappedGeneric\"\r\n{\r\n\t\"$basetexture\" \"brick\"\r\n\t\"$bumpmap\" \"b\"\r\n}\r\n");
}

// A material as the game reads it (no quotes, a condition, a comment right
// after a value) is updated like a quoted one: the dialog's values are
// written quoted, a new shader name too, and every other byte stays.
TEST(VmtWriterUpdate, AMaterialWithoutQuotesKeepsItsForm) {
  Fixture f;
  f.listMaterial("brick.vmt",
                 "Refract\r\n{\r\n\t$basetexture old//base\r\n\t$surfaceprop metal [$X360]\r\n"
                 "\t$surfaceprop wood\r\n\t$nocull 1\r\n\t$translucent 1\r\n}\r\n");
  MaterialSettings s = base();
  s.shader = 2;
  s.surface = 1;  // metal
  saveMaterial(0, s, f.files, f.place);
  EXPECT_EQ(f.file("brick.vmt"),
            "\"LightmappedGeneric\"\r\n{\r\n\t$basetexture \"brick\"//base\r\n\t$surfaceprop metal [$X360]\r\n"
            "\t$surfaceprop \"metal\"\r\n\t$nocull 1\r\n}\r\n");
  EXPECT_EQ(f.filled(), std::vector<int>{0});
}

TEST(VmtWriterUpdate, TheFileNamedAfterTheChosenTextureIsTheOneWritten) {
  Fixture f;
  f.listMaterial("a.vmt", "\"x\" { \"$basetexture\" \"a\" }");
  f.listMaterial("brick.vmt", "\"x\" { \"$basetexture\" \"old\" }");
  MaterialSettings s = base();
  s.surface = 9;
  saveMaterial(0, s, f.files, f.place);
  EXPECT_EQ(f.file("a.vmt"), "\"x\" { \"$basetexture\" \"a\" }");
  EXPECT_EQ(f.file("brick.vmt"), "\"VertexLitGeneric\" { \"$basetexture\" \"brick\" }");
  EXPECT_EQ(f.filled(), std::vector<int>{1});
}

TEST(VmtWriterUpdate, MendedFaults) {
  const std::string water = "\"Water\"\n{\n\t\"$basetexture\" \"old\"\n}\n";
  {  // Without a shader list the file keeps its own shader. (Light on: no
     // envmap even with contrast; a contrast of 1.0 is stored as 1.)
    Fixture f;
    f.place.shaderList = nullptr;
    f.listMaterial("brick.vmt", water);
    MaterialSettings s = base();
    s.surface = 9;
    s.selfIllum = s.contrastOn = true;
    s.contrast = readSettingNumber("1.0");
    saveMaterial(0, s, f.files, f.place);
    EXPECT_EQ(f.file("brick.vmt"),
              "\"Water\"\n{\r\n\"$selfillum\" 1 \r\n\"$envmapcontrast\" 1 \n\t\"$basetexture\" \"brick\"\n}\n");
  }
  {  // Keywords with quotes and line breaks lose them; the file still reads.
    Fixture f;
    f.listMaterial("brick.vmt", water);
    MaterialSettings s = base();
    s.keywords = "a \"quoted\"\nword";
    saveMaterial(0, s, f.files, f.place);
    std::string keywords;
    ASSERT_TRUE(getKeyString(f.files.materials[0].tree.root->children.get(), "%keywords", keywords));
    EXPECT_EQ(keywords, "a quotedword");
  }
  {  // A write that fails leaves the entry's tree as it was, unedited, and says so.
    Fixture f;
    f.listMaterial("brick.vmt", water);
    f.place.workDir = f.dir.path("missing");
    MaterialSettings s = base();
    s.translucent = true;
    test::MessageRecorder recorder;
    saveMaterial(0, s, f.files, f.place);
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_NE(recorder.messages()[0].text.find("brick.vmt:\ncan't write the file: "), std::string::npos);
    const MaterialEntry& entry = f.files.materials[0];
    EXPECT_EQ(entry.tree.root->key, "Water");
    EXPECT_EQ(entry.tree.text, water);
    EXPECT_FALSE(hasEditMarks(entry.tree.root.get()));
    EXPECT_TRUE(f.filled().empty());
    EXPECT_EQ(f.file("brick.vmt"), water);
  }
}

// An entry the dialog sets that holds a block in the file: a value in its
// place would lose the block's entries, and a number would not be written at
// all. The update is refused whole, and the user hears which entry it was.
TEST(VmtWriterUpdate, ABlockWhereAValueGoesIsNeitherLostNorSkippedSilently) {
  struct Case {
    const char* name;
    std::string text;
    std::function<void(MaterialSettings&)> set;
    const char* key;
  };
  const std::vector<Case> cases = {
      {"string entry", "\"x\"\n{\n\t\"$basetexture\"\n\t{\n\t\t\"a\" \"1\"\n\t}\n}\n", [](MaterialSettings&) {},
       "$basetexture"},
      {"number entry", "\"x\"\n{\n\t\"$TRANSLUCENT\" { \"b\" 2 }\n}\n",
       [](MaterialSettings& s) { s.translucent = true; }, "$translucent"},
      {"empty block", "\"x\" { \"%keywords\" {} }", [](MaterialSettings& s) { s.keywords = "k"; }, "%keywords"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.listMaterial("brick.vmt", c.text);
    MaterialSettings s = base();
    c.set(s);
    test::MessageRecorder recorder;
    saveMaterial(0, s, f.files, f.place);
    EXPECT_EQ(f.file("brick.vmt"), c.text);
    EXPECT_EQ(f.files.materials[0].tree.text, c.text);
    EXPECT_TRUE(f.filled().empty());
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_EQ(recorder.messages()[0].text, f.dir.path("brick.vmt") + ":\n'" + c.key +
                                               "' is a block, not a value;\nthe material was not saved");
    EXPECT_EQ(recorder.messages()[0].caption, " tesk");
  }
  {  // Removing a block entry is an edit like any other.
    Fixture f;
    f.listMaterial("brick.vmt", "\"x\"\n{\n\t\"$basetexture\" \"b\"\n\t\"$translucent\" { \"b\" 2 }\n}\n");
    MaterialSettings s = base();
    s.surface = 9;
    test::MessageRecorder recorder;
    saveMaterial(0, s, f.files, f.place);
    EXPECT_EQ(f.file("brick.vmt"), "\"VertexLitGeneric\"\n{\n\t\"$basetexture\" \"brick\"\n}\n");
    EXPECT_TRUE(recorder.messages().empty());
  }
}

TEST(MaterialSettings, NumberEditsAndDerivedNames) {
  struct Case {
    const char* text;
    float value;
  };
  const std::vector<Case> numbers = {
      {"1.0", 1.0f}, {" 2.5x", 2.5f}, {"-3e1", -30.0f}, {"", 1.0f}, {"abc", 1.0f}, {"inf", 1.0f}, {"nan", 1.0f},
      {"1e99", 1.0f},  // beyond a float: infinite
  };
  for (const Case& c : numbers) EXPECT_EQ(readSettingNumber(c.text), c.value) << c.text;
  // Only the first 79 characters are read.
  EXPECT_EQ(readSettingNumber(std::string(79, ' ') + "5"), 1.0f);

  FileList files;
  files.images = {{"a.vtf"}, {"wall.vtf", 1}, {"x"}};
  EXPECT_EQ(newMaterialSettings(files).baseTexture, 2);
  EXPECT_EQ(vmtFileName(files, newMaterialSettings(files)), "wall.vmt");
  EXPECT_EQ(textureName(files, 3), "");
  EXPECT_EQ(textureName(files, 4), "");
  EXPECT_EQ(texturePrefix("mymap\\walls"), "mymap\\walls\\");
  EXPECT_EQ(texturePrefix(""), "");
  files.images[1].selected = 0;
  EXPECT_EQ(newMaterialSettings(files).baseTexture, 0);
}

}  // namespace
}  // namespace tesk
