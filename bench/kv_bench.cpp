// KeyValues throughput: parsing and rewriting a text of about 1 MB made of the
// corpus VMT files that parse, each as a block of one big root. Bytes are text
// bytes. The fully quoted text is parsed in both readings (the tolerant one
// must keep within 10 % of the strict one); the text of every file the
// tolerant reading takes, in that reading.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "keyvalues/kv_edit.h"
#include "keyvalues/kv_parser.h"
#include "keyvalues/kv_rewriter.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace {

constexpr size_t kTextSize = size_t{1} << 20;

std::string buildText(tesk::KvSyntax syntax) {
  const tesk::MessageHook previous = tesk::setMessageHook([](const tesk::Message&) { return tesk::kAnswerOk; });
  std::string blocks;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(TESK_CORPUS_DIR) + "/vmt", error)) {
    if (!entry.is_regular_file()) continue;
    const auto bytes = tesk::readFileBytes(entry.path().string());
    if (!bytes) continue;
    tesk::KvTree tree;
    if (!tesk::readVMTMemory(std::string(bytes->begin(), bytes->end()), "", tree, syntax)) continue;
    // The material's own block, renamed so every block has a quoted key.
    const tesk::KvNode& root = *tree.root;
    blocks += "\t\"" + root.key + "\"\r\n\t{";
    blocks += tree.text.substr(root.valueStart, root.valueEnd - root.valueStart);
    blocks += "\r\n";
  }
  tesk::setMessageHook(previous);
  std::string text = "\"bench\"\r\n{\r\n";
  while (!blocks.empty() && text.size() < kTextSize) text += blocks;
  return text + "}\r\n";
}

const std::string& text() {
  static const std::string instance = buildText(tesk::KvSyntax::Strict);
  return instance;
}

const std::string& tolerantText() {
  static const std::string instance = buildText(tesk::KvSyntax::Tolerant);
  return instance;
}

void parseBench(benchmark::State& state, const std::string& t, tesk::KvSyntax syntax) {
  for (auto _ : state) {
    tesk::KvScanner s;
    s.syntax = syntax;
    tesk::pointScanner(s, t.data(), t.size());
    auto root = tesk::parseVMT(s);
    if (!root) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
}

void BM_parseVMT(benchmark::State& state) { parseBench(state, text(), tesk::KvSyntax::Strict); }
BENCHMARK(BM_parseVMT)->Unit(benchmark::kMillisecond);

void BM_parseVMTTolerant(benchmark::State& state) { parseBench(state, text(), tesk::KvSyntax::Tolerant); }
BENCHMARK(BM_parseVMTTolerant)->Unit(benchmark::kMillisecond);

// Every corpus file the game reads, most of them with bare keys and values.
void BM_parseVMTTolerantAll(benchmark::State& state) {
  parseBench(state, tolerantText(), tesk::KvSyntax::Tolerant);
}
BENCHMARK(BM_parseVMTTolerantAll)->Unit(benchmark::kMillisecond);

// One value changed, one removed and one added in every block, then the
// whole text written anew.
void BM_rewriteVMT(benchmark::State& state) {
  tesk::KvTree tree;
  if (!tesk::readVMTMemory(text(), "bench", tree)) {
    state.SkipWithError("parse failed");
    return;
  }
  for (tesk::KvNode* block = tree.root->children.get(); block; block = block->next.get()) {
    if (!block->children) continue;
    tesk::setKeyString(*block, block->children->key, "bench/edited");
    if (block->children->next) tesk::removeKey(*block, block->children->next->key);
    tesk::setKeyNumber(*block, "$bench", 0.5);
  }
  for (auto _ : state) {
    std::string out = tesk::rewriteVMTText(tree);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tree.text.size()));
}
BENCHMARK(BM_rewriteVMT)->Unit(benchmark::kMillisecond);

}  // namespace
