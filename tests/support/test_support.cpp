/*
 * Shared test helpers: a message hook that records messages and answers them from a script,
 * temporary folders that remove themselves, paths into the corpus folders at TESK_CORPUS_DIR,
 * whole-file reads and writes, and a short hash for golden values. MessageRecorder and TempDir tie
 * their effect to their lifetime, so each must outlive the code under test that uses it.
 */
#include "tests/support/test_support.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

namespace tesk::test {

MessageRecorder::MessageRecorder() {
  // The replaced hook is kept and the destructor restores it, so nested recorders unwind correctly
  // only when they are destroyed in the reverse order of their construction.
  previous_ = setMessageHook([this](const Message& message) -> int {
    messages_.push_back(message);
    // Scripted answers are used first in, first out, one per message; once none are left,
    // quietAnswer picks the reply from the message's style.
    if (!answers_.empty()) {
      const int answer = answers_.front();
      answers_.pop_front();
      return answer;
    }
    return quietAnswer(message.style);
  });
}

MessageRecorder::~MessageRecorder() { setMessageHook(previous_); }

TempDir::TempDir() {
  // The counter is shared by all TempDirs and is atomic, so constructions running at the same time
  // still differ; the random part keeps separate processes apart.
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    dir_ = base / ("tesk-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
    // create_directory returns false when the name already exists, so the loop tries new names
    // until it makes a fresh folder.
    if (std::filesystem::create_directory(dir_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; if removal fails, the folder is
  // left behind.
  std::filesystem::remove_all(dir_, ignored);
}

std::string corpusPath(const std::string& relative) { return std::string(TESK_CORPUS_DIR) + "/" + relative; }

std::string corpusExtraPath(const std::string& relative) {
  // The second corpus is a sibling folder whose name is the first one's plus "-extra".
  return std::string(TESK_CORPUS_DIR) + "-extra/" + relative;
}

// Availability is judged by a single marker file in each folder.
bool corpusAvailable() { return fileExists(corpusPath("MANIFEST.tsv")); }
bool corpusExtraAvailable() { return fileExists(corpusExtraPath("README.md")); }

std::string corpusMissingNote() {
  return std::string("real-file corpus not found at ") + TESK_CORPUS_DIR + "; skipped";
}

std::string corpusExtraMissingNote() {
  return std::string("real-file corpus not found at ") + TESK_CORPUS_DIR + "-extra; skipped";
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file gives an empty vector, the same as an empty file; binary mode keeps the bytes
  // untranslated.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // trunc replaces any old contents, and a failure to open is not reported.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

std::string digest(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  // Each byte is XORed in before the multiply, and the product wraps modulo 2^64.
  for (uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3ull;
  }
  char text[17];
  // "%016llx" zero-pads the hash to exactly 16 lowercase hex digits, and the 17-byte buffer also
  // holds the terminator.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace tesk::test
