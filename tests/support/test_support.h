// Helpers the tests share: a recorder on the platform seam, temporary
// folders, the shared corpus and small file utilities.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tesk::test {

// Records every message the core shows and answers from a script (default:
// OK, or No for questions). Installed for its lifetime.
class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  void answerNext(int answer) { answers_.push_back(answer); }
  const std::vector<Message>& messages() const { return messages_; }
  void clear() { messages_.clear(); }

 private:
  std::vector<Message> messages_;
  std::deque<int> answers_;
  MessageHook previous_;
};

// A fresh folder under the system's temporary folder, removed with its
// contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// The shared corpus of real files; `relative` is e.g. "vtf/wire__black_v71.vtf".
std::string corpusPath(const std::string& relative);
// The second corpus beside it: textures of every version and format.
std::string corpusExtraPath(const std::string& relative);

// A plain clone has no corpus beside it: tests that read it skip, saying so
// in one line ("real-file corpus not found at ...; skipped").
bool corpusAvailable();
bool corpusExtraAvailable();
std::string corpusMissingNote();
std::string corpusExtraMissingNote();

#define TESK_REQUIRE_CORPUS()                                                              \
  do {                                                                                     \
    if (!::tesk::test::corpusAvailable()) GTEST_SKIP() << ::tesk::test::corpusMissingNote(); \
  } while (0)
#define TESK_REQUIRE_CORPUS_EXTRA()                                                                  \
  do {                                                                                               \
    if (!::tesk::test::corpusExtraAvailable()) GTEST_SKIP() << ::tesk::test::corpusExtraMissingNote(); \
  } while (0)

std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool fileExists(const std::string& path);

// FNV-1a 64-bit digest, printed as 16 hex digits: short golden values for tests.
std::string digest(const std::vector<uint8_t>& bytes);

}  // namespace tesk::test
