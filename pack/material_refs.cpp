// Material references: one pass over the parsed tree, every block entered.
#include "pack/material_refs.h"

#include <algorithm>
#include <unordered_set>

#include "keyvalues/kv_parser.h"
#include "keyvalues/kv_tree.h"
#include "pack/game_path.h"

namespace tesk {
namespace {

// The texture keys of the stock shaders.
const std::unordered_set<std::string_view> kTextureKeys = {
    "$basetexture", "$basetexture2", "$basetexture3", "$basetexture4", "$hdrbasetexture",
    "$hdrcompressedtexture", "$hdrcompressedtexture0", "$hdrcompressedtexture1", "$hdrcompressedtexture2",
    "$bumpmap", "$bumpmap2", "$bumpmask", "$normalmap", "$normalmap2", "$dudvmap", "$detail", "$detail1",
    "$detail2", "$envmap", "$envmapmask", "$envmapmask2", "$blendmodulatetexture", "$selfillummask",
    "$selfillumtexture", "$phongexponenttexture", "$phongwarptexture", "$lightwarptexture", "$refracttexture",
    "$refracttinttexture", "$reflecttexture", "$texture2", "$iris", "$corneatexture", "$ambientoccltexture",
    "$fleshinteriortexture", "$fleshinteriornoisetexture", "$fleshbordertexture1d", "$fleshnormaltexture",
    "$fleshsubsurfacetexture", "$fleshcubetexture", "$flowmap", "$flow_noise_texture", "$flashlighttexture",
    "$tintmasktexture", "$maskstexture", "$emissiveblendtexture", "$emissiveblendbasetexture",
    "$emissiveblendflowtexture", "$ramptexture", "$displacementmap", "$lightmap", "$blendmodulatetexture2",
    "$basetexturetransform_texture", "$paintsplatnormalmap", "$fresnelwarptexture", "$bumpcompress",
    "$bumpstretch", "$compress", "$stretch", "$sheenmap", "$sheenmapmask", "$spheretexkillcombo", "$fbtexture",
    "$underwateroverlay_texture", "$scenecolortexture", "$dudvmap2", "%tooltexture",
};
// Keys whose value names another material, not a texture. 'include' is how a patch material names
// the material it includes.
const std::unordered_set<std::string_view> kMaterialKeys = {
    "$fallbackmaterial", "$bottommaterial", "$crackmaterial", "$underwateroverlay", "include",
};

// ASCII lower case only; other bytes pass through unchanged.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// "ldr?$lightmap", "hdr?$envmap", "srgb?$basetexture", "360?..." and the
// like: what follows the last question mark.
std::string_view withoutCondition(std::string_view key) {
  // Example: 'ldr?$lightmap' becomes '$lightmap'. A key with no '?' comes back unchanged.
  const size_t mark = key.rfind('?');
  return mark == std::string_view::npos ? key : key.substr(mark + 1);
}

// Gathers references during the walk. `seen` holds archive names, so a file named under two keys
// is kept once, under the first key met.
struct Collector {
  std::vector<MaterialRef> refs;
  std::unordered_set<std::string> seen;

  void add(MaterialRef::Kind kind, const std::string& key, std::string_view value) {
    MaterialRef ref;
    ref.kind = kind;
    ref.key = key;
    // Texture keys resolve to .vtf names, material keys to .vmt names.
    ref.name = materialValueName(value, kind == MaterialRef::Texture ? ".vtf" : ".vmt");
    if (ref.name.empty() || !seen.insert(ref.name).second) return;
    // `key` is already lowered and stripped of its condition, so 'hdr?$EnvMap' counts as well.
    ref.envmap = key == "$envmap";
    refs.push_back(std::move(ref));
  }
};

}  // namespace

// Example: 'Materials\Brick\Wall01.VTF' becomes 'materials/brick/wall01.vtf', loses 'materials/'
// and '.vtf', and with '.vmt' comes back as 'materials/brick/wall01.vmt'.
std::string materialValueName(std::string_view value, std::string_view extension) {
  std::string name = normalizeGamePath(value);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  if (name.compare(0, 10, "materials/") == 0) name.erase(0, 10);
  if (name.empty() || name.compare(0, 4, "_rt_") == 0 || name == "env_cubemap") return {};
  // Each known ending is removed at most once, in this order, so 'sky.hdr.vtf' loses '.vtf' and
  // then '.hdr'. A name that is nothing but an ending, such as '.vtf', keeps it.
  for (const std::string_view known : {".vtf", ".vmt", ".hdr"}) {
    if (name.size() > known.size() && name.compare(name.size() - known.size(), known.size(), known) == 0)
      name.resize(name.size() - known.size());
  }
  // A value naming a folder, such as 'brick/', names no file.
  if (name.empty() || name.back() == '/') return {};
  return "materials/" + name + std::string(extension);
}

// Parses in the tolerant syntax, then checks every leaf that has a value. Block names themselves
// are never taken as references.
std::optional<std::vector<MaterialRef>> readMaterialForPacking(std::string text, std::string* why) {
  KvTree tree;
  VmtReadError error;
  if (!loadVMTMemory(std::move(text), tree, &error, KvSyntax::Tolerant)) {
    if (why) *why = describeVmtReadError(error);
    return std::nullopt;
  }
  Collector collector;
  // Depth-first in text order, without recursion: the parser bounds the
  // depth, the walk need not rely on it.
  std::vector<const KvNode*> stack;
  if (tree.root && tree.root->children) stack.push_back(tree.root->children.get());
  while (!stack.empty()) {
    const KvNode* node = stack.back();
    stack.pop_back();
    // Pushing the sibling before the children leaves the children on top of the stack. A block's
    // contents are therefore visited before whatever follows the block, which keeps text order.
    if (node->next) stack.push_back(node->next.get());
    if (node->isBlock) {
      if (node->children) stack.push_back(node->children.get());
      continue;
    }
    if (!node->value) continue;
    const std::string key = lower(withoutCondition(node->key));
    if (kTextureKeys.count(key))
      collector.add(MaterialRef::Texture, key, *node->value);
    else if (kMaterialKeys.count(key))
      collector.add(MaterialRef::Material, key, *node->value);
  }
  return std::move(collector.refs);
}

}  // namespace tesk
