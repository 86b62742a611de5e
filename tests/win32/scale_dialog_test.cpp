// convertImageFile under Wine with its real message boxes and the real scale
// dialog, driven from a thread timer inside their modal loops.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "imagefiles/bmp.h"
#include "shell/win32/conversion_workflow.h"
#include "shell/win32/file_list_view.h"
#include "shell/win32/startup.h"
#include "tests/support/test_support.h"
#include "tests/win32/modal_script.h"

namespace tesk {
namespace {

using test::answer;
using test::Box;
using test::dialogText;
using test::press;
using test::readBox;
using test::Script;
using test::Step;

// The checked radio buttons of the scale dialog, as pixel sizes.
std::pair<int, int> checkedSizes(HWND dialog) {
  std::pair<int, int> sizes{0, 0};
  for (int e = 2; e <= 11; ++e) {
    if (IsDlgButtonChecked(dialog, 7000 + e) == BST_CHECKED) sizes.first = sizes.first ? -1 : 1 << e;
    if (IsDlgButtonChecked(dialog, 7100 + e) == BST_CHECKED) sizes.second = sizes.second ? -1 : 1 << e;
  }
  return sizes;  // -1: more than one checked
}

std::string question(const std::string& path, int width, int height) {
  return path + ":\n\nSorry, size must be power of 2.\n(4, 8, 16, 32, 64, ..., 2048)\n\nActual size is " +
         std::to_string(width) + "x" + std::to_string(height) + ".\nShall it be scaled?";
}

class ConvertImageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    previousWorkDir_ = theApp().workDir;
    theApp().workDir = dir.dir().string();
    resetFileListView();
  }
  void TearDown() override {
    resetFileListView();
    theApp().workDir = previousWorkDir_;
  }

  // The file list with `count` entries that stand for listed textures.
  void listPlaceholders(int count) {
    resetFileListView();
    for (int k = 0; k < count; ++k) fileListView().list.images.push_back({"listed" + std::to_string(k) + ".vtf"});
    syncFileListThumbnails();
  }
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (const ImageEntry& entry : fileListView().list.images) names.push_back(entry.fileName);
    return names;
  }

  std::string writeImage(const std::string& name, int32_t width, int32_t height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
    const std::string path = dir.path(name);
    EXPECT_TRUE(writeBmp(path, width, height, rgb.data()));
    return path;
  }

  int run(Script& s, const std::string& imagePath, const std::string& textureName, int entryIndex) {
    return test::runScript(s, [&] {
      return convertImageFile(nullptr, GetModuleHandleA(nullptr), imagePath, textureName, entryIndex);
    });
  }

  // Width and height of a written texture, or (0, 0) when there is none.
  std::pair<int, int> textureSize(const std::string& name) const {
    if (!test::fileExists(dir.path(name))) return {0, 0};
    const std::vector<uint8_t> bytes = test::readFile(dir.path(name));
    if (bytes.size() < 20) return {-1, -1};
    return {bytes[16] | bytes[17] << 8, bytes[18] | bytes[19] << 8};
  }

  test::TempDir dir;

 private:
  std::string previousWorkDir_;
};

// The whole path: the question, the dialog's proposal, a non-square choice,
// Escape and the close box ignored, Scale.
TEST_F(ConvertImageFile, ScaleQuestionAndDialogMakeTheChosenSize) {
  const std::string image = writeImage("wall.bmp", 300, 200);
  Box asked;
  std::pair<int, int> proposed, picked;
  std::string actual;
  Script s;
  s.steps = {
      {" tesk",
       [&](HWND box) {
         asked = readBox(box);
         answer(box, IDYES);
       }},
      {" scale picture ",
       [&](HWND dialog) {
         proposed = checkedSizes(dialog);
         actual = dialogText(dialog, 7000);
         press(dialog, 7009);  // 512 wide
         press(dialog, 7107);  // 128 high
         picked = checkedSizes(dialog);
         PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
         PostMessageA(dialog, WM_CLOSE, 0, 0);
       }},
      // Still there after Escape and the close box.
      {" scale picture ", [&](HWND dialog) { press(dialog, 7200); }},
  };

  EXPECT_EQ(run(s, image, "wall.vtf", -1), 1);
  EXPECT_EQ(asked.text, question(image, 300, 200));
  EXPECT_TRUE(asked.hasYes);
  EXPECT_TRUE(asked.hasIcon);
  EXPECT_EQ(proposed, std::make_pair(256, 256));
  EXPECT_EQ(actual, "Actual Size: 300x200");
  EXPECT_EQ(picked, std::make_pair(512, 128));
  EXPECT_EQ(textureSize("wall.vtf"), std::make_pair(512, 128));
  // The new texture joins the list with its size and thumbnail.
  ASSERT_EQ(listed(), std::vector<std::string>{"wall.vtf"});
  EXPECT_EQ(fileListView().list.images[0].width, 512);
  EXPECT_EQ(fileListView().imageThumbnails.size(), 1u);
}

TEST_F(ConvertImageFile, DialogProposesTheNearestPowersWithinLimits) {
  struct Case {
    int32_t width, height;
    std::pair<int, int> proposed;
  };
  const Case cases[] = {
      {300, 40, {256, 32}},
      {2, 2, {4, 4}},
      {2100, 5, {2048, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::string image = writeImage("odd.bmp", c.width, c.height);
    std::pair<int, int> proposed;
    std::string actual;
    Script s;
    s.steps = {{" tesk", [](HWND box) { answer(box, IDYES); }},
               {" scale picture ", [&](HWND dialog) {
                  proposed = checkedSizes(dialog);
                  actual = dialogText(dialog, 7000);
                  press(dialog, 7201);
                }}};
    EXPECT_EQ(run(s, image, "odd.vtf", -1), 0);
    EXPECT_EQ(proposed, c.proposed);
    EXPECT_EQ(actual, "Actual Size: " + std::to_string(c.width) + "x" + std::to_string(c.height));
  }
}

// The ways out without a scaled texture, the unreadable image, a folder that
// can't be written, and images the converter takes as they are (a
// "_normal" texture name, in any letter case, makes a normal map).
TEST_F(ConvertImageFile, AnswersAndImagesDecideWhatIsWritten) {
  enum Kind { kOddSize, kText, kSquare, kSquareIntoMissingFolder };
  struct Case {
    const char* name;
    Kind kind;
    const char* texture;  // the image is the same name with ".bmp"
    std::vector<Step> steps;
    int result;
    std::pair<int, int> size;  // (0, 0): nothing written
    const char* boxText;       // nullptr: no box checked; "?": the scale question
    bool normalMap;
  };
  Box seenBox;
  auto record = [&](int id) {
    return [&seenBox, id](HWND box) {
      seenBox = readBox(box);
      answer(box, id);
    };
  };
  const Case cases[] = {
      {"No to the question", kOddSize, "wall.vtf", {{" tesk", record(IDNO)}}, 0, {0, 0}, "?", false},
      {"Cancel in the dialog",
       kOddSize,
       "wall.vtf",
       {{" tesk", record(IDYES)}, {" scale picture ", [](HWND dialog) { press(dialog, 7201); }}},
       0,
       {0, 0},
       "?",
       false},
      {"not an image", kText, "wall.vtf", {{" tesk ", record(IDOK)}}, 0, {0, 0}, "", false},
      {"folder can't be written", kSquareIntoMissingFolder, "wall.vtf", {{" tesk ", record(IDOK)}}, 0, {0, 0},
       "ERROR -3", false},
      {"power-of-two image", kSquare, "wall.vtf", {}, 1, {256, 256}, nullptr, false},
      {"normal map", kSquare, "brick_NorMal.vtf", {}, 1, {256, 256}, nullptr, true},
      {"not quite a normal map", kSquare, "brick_normalx.vtf", {}, 1, {256, 256}, nullptr, false},
  };
  const std::string workDir = theApp().workDir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listPlaceholders(4);
    seenBox = Box{};
    const std::string texture = c.texture;
    const std::string imageName = texture.substr(0, texture.size() - 4) + ".bmp";
    DeleteFileA(dir.path(texture).c_str());
    std::string image;
    if (c.kind == kText) {
      image = dir.path(imageName);
      test::writeFile(image, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', '\n'});
    } else {
      const bool square = c.kind != kOddSize;
      image = writeImage(imageName, square ? 256 : 300, square ? 256 : 200);
    }
    theApp().workDir = c.kind == kSquareIntoMissingFolder ? dir.path("gone") : workDir;
    Script s;
    s.steps = c.steps;

    EXPECT_EQ(run(s, image, texture, 3), c.result);
    theApp().workDir = workDir;
    EXPECT_EQ(textureSize(texture), c.size);
    // A written texture refreshes the entry it was converted for, and only that one.
    const std::vector<std::string> placeholders = {"listed0.vtf", "listed1.vtf", "listed2.vtf", "listed3.vtf"};
    std::vector<std::string> expectedList = placeholders;
    if (c.result) expectedList[3] = texture;
    EXPECT_EQ(listed(), expectedList);
    EXPECT_EQ(fileListView().imageThumbnails.size(), 4u);
    if (c.result) {
      EXPECT_EQ(fileListView().list.images[3].width, 256);
      const std::vector<uint8_t> bytes = test::readFile(dir.path(texture));
      ASSERT_GE(bytes.size(), 24u);
      EXPECT_EQ((bytes[20] & 0x80) != 0, c.normalMap);  // the normal-map flag
    }
    if (!c.boxText) continue;
    const std::string expected = std::string(c.boxText) == "?"  ? question(image, 300, 200)
                                 : std::string(c.boxText) == "" ? image + "\nCan't read image\n(Wrong file format?)"
                                                                : c.boxText;
    EXPECT_EQ(seenBox.text, expected);
    // The question asks; the unreadable image warns; "ERROR" only informs.
    EXPECT_EQ(seenBox.hasYes, std::string(c.boxText) == "?");
    EXPECT_EQ(seenBox.hasIcon, std::string(c.boxText) != "ERROR -3");
  }
}

}  // namespace
}  // namespace tesk
