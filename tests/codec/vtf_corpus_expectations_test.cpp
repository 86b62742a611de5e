// Every texture of the two real-file corpora against the table written out
// once for it (tests/data/vtf_corpus_expectations.inc): version, format,
// size, frames, faces, depth, mip count and the FNV-1a 64 digest of the RGBA
// of level 0, frame 0, face 0, slice 0; or, for a refused file, the reason.
// The decodes the digests were taken from were looked at as pictures.
//
// With TESK_PRINT_CORPUS_EXPECTATIONS set in the environment the test prints
// the table's rows as the corpus reads today instead of checking them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "codec/vtf_pixel_formats.h"
#include "codec/vtf_texture.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

struct CorpusExpectation {
  const char* file;  // "vtf/NAME" in the corpus, "extra:vtf/NAME" in the second one
  const char* version;
  const char* format;
  uint32_t width, height, depth, frames, faces, mips;
  const char* digest;
  const char* refusal;  // "" for a texture that reads
};

const CorpusExpectation kExpectations[] = {
#include "tests/data/vtf_corpus_expectations.inc"
};

// The row a texture gives today.
CorpusExpectation rowOf(const std::string& key, const std::vector<uint8_t>& bytes, std::string& version,
                        std::string& digest, std::string& why) {
  CorpusExpectation row{};
  const auto t = parseVtfTexture(bytes.data(), bytes.size(), &why);
  if (!t) return row;
  version = std::to_string(t->versionMajor) + "." + std::to_string(t->versionMinor);
  row = {key.c_str(), version.c_str(), vtfPixelFormatName(t->format), t->width, t->height, t->depth, t->frames,
         t->faces, t->mipCount, "", ""};
  const auto image = decodeVtfImage(*t, bytes.data(), bytes.size(), {}, &why);
  if (!image) return row;
  digest = test::digest(image->rgba);
  row.digest = digest.c_str();
  return row;
}

void checkCorpus(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".vtf") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::map<std::string, const CorpusExpectation*> table;
  for (const CorpusExpectation& e : kExpectations)
    if (std::string(e.file).rfind(prefix + "vtf/", 0) == 0) table[e.file] = &e;
  const bool print = std::getenv("TESK_PRINT_CORPUS_EXPECTATIONS") != nullptr;
  // Every file has its row, and every row its file.
  if (!print) {
    EXPECT_EQ(table.size(), names.size());
  }
  for (const std::string& name : names) {
    const std::string key = prefix + "vtf/" + name;
    SCOPED_TRACE(key);
    std::string version, digest, why;
    const CorpusExpectation got = rowOf(key, test::readFile(folder + "/" + name), version, digest, why);
    if (print) {
      if (!got.file)
        std::printf("    {\"%s\", \"\", \"\", 0, 0, 0, 0, 0, 0, \"\", \"%s\"},\n", key.c_str(), why.c_str());
      else
        std::printf("    {\"%s\", \"%s\", \"%s\", %u, %u, %u, %u, %u, %u, \"%s\", \"%s\"},\n", key.c_str(),
                    got.version, got.format, got.width, got.height, got.depth, got.frames, got.faces, got.mips,
                    got.digest, why.c_str());
      continue;
    }
    const auto it = table.find(key);
    ASSERT_NE(it, table.end()) << "no row in the table";
    const CorpusExpectation& want = *it->second;
    if (*want.refusal) {
      EXPECT_EQ(got.file, nullptr);
      EXPECT_EQ(why, want.refusal);
      continue;
    }
    ASSERT_NE(got.file, nullptr) << why;
    EXPECT_STREQ(got.version, want.version);
    EXPECT_STREQ(got.format, want.format);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.depth, want.depth);
    EXPECT_EQ(got.frames, want.frames);
    EXPECT_EQ(got.faces, want.faces);
    EXPECT_EQ(got.mips, want.mips);
    EXPECT_STREQ(got.digest, want.digest) << why;
  }
}

TEST(VtfCorpusExpectations, FirstCorpus) {
  TESK_REQUIRE_CORPUS();
  checkCorpus(test::corpusPath("vtf"), "");
}

TEST(VtfCorpusExpectations, SecondCorpus) {
  TESK_REQUIRE_CORPUS_EXTRA();
  checkCorpus(test::corpusExtraPath("vtf"), "extra:");
}

}  // namespace
}  // namespace tesk
