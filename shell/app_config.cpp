// Reading tesk.cfg at start-up and writing the recent directories back into it.
#include "shell/app_config.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "keyvalues/kv_parser.h"
#include "keyvalues/kv_rewriter.h"
#include "material/material_paths.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace tesk {
namespace {

constexpr const char* kWorkingDirectory = "WorkingDirectory";

// Drops the nodes an earlier save added: they have no place in the text, so
// they are made anew from the list each time.
void unlinkAddedWorkDirs(KvNode& root) {
  std::unique_ptr<KvNode>* link = &root.children;
  while (*link) {
    KvNode& node = **link;
    if (node.state == 1 && equalNoCase(node.key, kWorkingDirectory)) {
      std::unique_ptr<KvNode> gone = std::move(*link);
      *link = std::move(gone->next);
    } else {
      link = &node.next;
    }
  }
}

// The texture choices as tesk.cfg spells them.
const char* normalFormatName(TextureFormat format) {
  return format == TextureFormat::DXT5 ? "dxt5" : format == TextureFormat::BGR888 ? "bgr888" : "dxt1";
}

// Sets the first entry named `key` to `value`, or adds one at the end of the
// root block when there is none and the value is not the default.
void writeOption(KvNode& root, const char* key, const std::string& value, const char* defaultValue) {
  std::unique_ptr<KvNode>* link = &root.children;
  for (; *link; link = &(*link)->next) {
    KvNode& node = **link;
    if (node.state == -1 || !equalNoCase(node.key, key)) continue;
    if (!node.value || *node.value != value) {
      node.value = value;
      node.children.reset();
      node.isBlock = false;
      node.numberSet = 0;
    }
    return;
  }
  if (value == defaultValue) return;
  auto node = std::make_unique<KvNode>();
  node->key = key;
  node->value = value;
  node->state = 1;
  *link = std::move(node);
}

std::unique_ptr<KvNode> newWorkDirNode(const std::string& path) {
  auto node = std::make_unique<KvNode>();
  node->key = kWorkingDirectory;
  node->value = path;
  node->state = 1;
  return node;
}

}  // namespace

std::string configPath(const std::string& programDir) { return joinPath(programDir, "tesk.cfg"); }

void applyConfig(AppConfig& app) {
  app.shaderList = nullptr;
  app.surfaceList = nullptr;
  app.rootDir = "materials";
  app.recentPaths = RecentPaths{};
  app.gameDirs.clear();
  app.stockDirs.clear();
  app.highQuality = false;
  app.normalFormat = TextureFormat::DXT1;
  app.normalFromBrightness = true;
  if (!app.configTree.root) return;

  RecentPaths& recent = app.recentPaths;
  for (KvNode* node = app.configTree.root->children.get(); node; node = node->next.get()) {
    if (equalNoCase(node->key, "shader")) {
      app.shaderList = node->children.get();
    } else if (equalNoCase(node->key, "rootdirectory")) {
      if (node->value) app.rootDir = *node->value;
    } else if (equalNoCase(node->key, kWorkingDirectory) && node->value) {
      if (recent.recentCount < kRecentMax) {
        RecentPath& entry = recent.entries[static_cast<size_t>(recent.recentCount)];
        entry.node = node;
        entry.path = *node->value;
        makeRecentLabel(recent, recent.recentCount);
        ++recent.recentCount;
      } else {
        node->state = -1;
      }
    } else if (equalNoCase(node->key, "material")) {
      app.surfaceList = node->children.get();
    } else if (equalNoCase(node->key, "gamedirectory") && node->value) {
      app.gameDirs.push_back(*node->value);
    } else if (equalNoCase(node->key, "stockdirectory") && node->value) {
      app.stockDirs.push_back(*node->value);
    } else if (equalNoCase(node->key, "quality") && node->value) {
      app.highQuality = equalNoCase(*node->value, "high");
    } else if (equalNoCase(node->key, "normalformat") && node->value) {
      app.normalFormat = equalNoCase(*node->value, "dxt5")     ? TextureFormat::DXT5
                         : equalNoCase(*node->value, "bgr888") ? TextureFormat::BGR888
                                                               : TextureFormat::DXT1;
    } else if (equalNoCase(node->key, "normalsource") && node->value) {
      app.normalFromBrightness = !equalNoCase(*node->value, "normal");
    }
  }
  if (recent.recentCount > 0) app.workDir = recent.entries[0].path;
}

ConvertOptions conversionOptions(const AppConfig& app, int threads) {
  ConvertOptions options;
  options.quality = app.highQuality ? EncoderQuality::High : EncoderQuality::Fast;
  options.normalFormat = app.normalFormat;
  options.normalSource = app.normalFromBrightness ? NormalSource::Height : NormalSource::Normal;
  options.threads = threads;
  return options;
}

std::vector<std::string> packGameDirs(const AppConfig& app) {
  if (!app.gameDirs.empty()) return app.gameDirs;
  const std::optional<std::string> local = findLocalPath(app.workDir, app.rootDir);
  if (!local) return {};
  // workDir is <game><sep><rootDir>[<sep><local>]: cut the local part, the
  // root folder and the separator before it.
  size_t end = app.workDir.size() - local->size();
  if (!local->empty()) --end;  // the separator after the root folder
  end -= std::min(end, app.rootDir.size());
  while (end > 0 && isPathSeparator(app.workDir[end - 1])) --end;
  if (end == 0) return {};
  return {app.workDir.substr(0, end)};
}

bool loadConfig(AppConfig& app) {
  KvTree tree;
  if (!readVMT(configPath(app.programDir), tree)) {
    showMessage(nullptr, "Can't process configuration\nfile tesk.cfg", kCaptionNotice, kIconWarning);
    return false;
  }
  app.configTree = std::move(tree);
  applyConfig(app);
  return true;
}

bool saveConfig(AppConfig& app) {
  if (!app.configTree.root) return false;
  KvNode& root = *app.configTree.root;
  writeOption(root, "quality", app.highQuality ? "high" : "fast", "fast");
  writeOption(root, "normalformat", normalFormatName(app.normalFormat), "dxt1");
  writeOption(root, "normalsource", app.normalFromBrightness ? "height" : "normal", "height");
  RecentPaths& recent = app.recentPaths;
  unlinkAddedWorkDirs(root);
  for (RecentPath& entry : recent.entries) entry.node = nullptr;

  KvNode* last = nullptr;
  int reused = 0;
  for (KvNode* node = root.children.get(); node; node = node->next.get()) {
    if (!equalNoCase(node->key, kWorkingDirectory)) continue;
    last = node;
    node->state = -1;
    if (reused < recent.recentCount) {
      RecentPath& entry = recent.entries[static_cast<size_t>(reused++)];
      // Whatever the node held (a block or number too), it now holds the path.
      node->value = entry.path;
      node->children.reset();
      node->isBlock = false;
      node->numberSet = 0;
      node->state = 0;
      entry.node = node;
    }
  }

  // The entries not reused go in list order after the last entry of the
  // file, or at the start of the root block when the file had none.
  std::unique_ptr<KvNode>* link = last ? &last->next : &root.children;
  for (int i = reused; i < recent.recentCount; ++i) {
    RecentPath& entry = recent.entries[static_cast<size_t>(i)];
    std::unique_ptr<KvNode> node = newWorkDirNode(entry.path);
    node->next = std::move(*link);
    *link = std::move(node);
    entry.node = link->get();
    link = &(*link)->next;
  }
  return rewriteVMT(configPath(app.programDir), app.configTree);
}

}  // namespace tesk
