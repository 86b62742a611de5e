// The VMT writer: new files from a fixed line table, updates through the
// KeyValues edits, rewriter and blank-line removal, then a re-read.
#include "material/vmt_writer.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "filelist/file_list.h"
#include "keyvalues/kv_edit.h"
#include "keyvalues/kv_parser.h"
#include "keyvalues/kv_rewriter.h"
#include "material/material_paths.h"
#include "material/tint.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace tesk {
namespace {

// The format attribute lets GCC and Clang check each call's arguments against its printf format:
// argument 2 is the format and the variable arguments start at 3.
void appendLine(std::string& out, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Measures the formatted length with a null buffer, then formats straight into the tail of `out`.
// A line end always follows.
void appendLine(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The copy is needed because the measuring vsnprintf consumes `args`, which can't then be
  // reused.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A zero or negative length (an empty result or a format error) appends only the line end.
  if (length > 0) {
    const size_t at = out.size();
    // One extra byte holds the terminating NUL that vsnprintf writes, and it is cut off again.
    // Example: length 10 grows `out` by 11, then shrinks it back to 10 more.
    out.resize(at + static_cast<size_t>(length) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(length) + 1, format, again);
    out.resize(at + static_cast<size_t>(length));
  }
  va_end(again);
  out += "\r\n";
}

// Example: localPath "nature" with field k naming "rock.vtf" gives "nature\rock". Field 0 gives
// the prefix alone.
std::string texturePath(const FileList& files, const MaterialPlace& place, int k) {
  return vmtSafeString(texturePrefix(place.localPath) + textureName(files, k));
}

std::string keywordsText(const MaterialSettings& settings) {
  return vmtSafeString(std::string_view(settings.keywords).substr(0, kMaxKeywords));
}

// The VMT files lie in the working directory; without one named, the current directory.
std::string vmtPath(const MaterialPlace& place, const std::string& name) {
  return place.workDir.empty() ? name : joinPath(place.workDir, name);
}

// The user hears of a material that was not saved; nothing else of the save
// shows a message.
void notSaved(const std::string& path, const std::string& why) {
  showMessage(nullptr, path + ":\n" + why, kCaptionNotice, kMsgOk | kIconWarning);
}

// The first entry matching without case wins; -1 when none matches.
int findMaterial(const FileList& files, const std::string& name) {
  for (size_t i = 0; i < files.materials.size(); ++i)
    if (equalNoCase(files.materials[i].fileName, name)) return static_cast<int>(i);
  return -1;
}

void writeNewFile(const std::string& name, const MaterialSettings& settings, FileList& files,
                  const MaterialPlace& place) {
  trace(">>>>>>>>");
  const std::string text = newVMTText(settings, files, place);
  trace("<<<<<<<<");
  const std::string path = vmtPath(place, name);
  FileError error;
  // Nothing in the file list changes when the write fails.
  if (!writeFileReplacing(path, {{reinterpret_cast<const uint8_t*>(text.data()), text.size()}}, &error)) {
    notSaved(path, "can't write the file: " + describeFileError(error));
    return;
  }

  // A listed file of the same name is refreshed in place rather than listed twice.
  int index = findMaterial(files, name);
  const bool append = index < 0;
  if (append) {
    // With the list full, the file stays written but gets no entry and no message.
    if (files.materials.size() >= static_cast<size_t>(kMaxFileListEntries)) return;
    index = static_cast<int>(files.materials.size());
  }
  KvTree tree;
  // The entry is added only after a successful read of the written file, so a failed read leaves
  // no blank entry behind.
  if (!readVMT(path, tree, KvSyntax::Tolerant)) return;
  if (append) files.materials.emplace_back();
  MaterialEntry& entry = files.materials[static_cast<size_t>(index)];
  entry.tree = std::move(tree);
  entry.fileName = name;
  fillMaterialEntry(files, index, place.workDir);
}

void updateFile(int index, const std::string& name, const MaterialSettings& settings, FileList& files,
                const MaterialPlace& place) {
  MaterialEntry& entry = files.materials[static_cast<size_t>(index)];
  // The edits go to a fresh parse of the entry's text, so the entry's own
  // tree is only ever replaced by a successful re-read and never carries
  // edit marks that a later save would replay.
  KvTree work;
  // No edit is made and no message is shown when the entry's text can't be parsed.
  if (!loadVMTMemory(entry.tree.text, work, nullptr, KvSyntax::Tolerant)) {
    trace("opps, can't read this mat file");
    return;
  }
  const std::string path = vmtPath(place, name);
  std::string blockKey;
  // A refused key means nothing is written; `work` is simply dropped.
  if (!applyMaterialEdits(*work.root, settings, files, place, &blockKey)) {
    notSaved(path, "'" + blockKey + "' is a block, not a value;\nthe material was not saved");
    return;
  }

  trace("write mat file out");
  std::string why;
  if (!writeVMTUpdate(path, work, &why)) {
    notSaved(path, why);
    return;
  }

  trace("read it again");
  KvTree fresh;
  // Reading the file back gives the entry text and positions that match the file as written. On
  // failure the entry keeps its old tree.
  if (readVMT(path, fresh, KvSyntax::Tolerant)) {
    entry.tree = std::move(fresh);
    entry.fileName = name;
    trace("update this mat entry");
    fillMaterialEntry(files, index, place.workDir);
  } else {
    trace("opps, can't read this mat file");
  }
  trace("update existing matfile done");
}

}  // namespace

std::string vmtSafeString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Quotes, CR, LF and NUL are dropped because each would end the quoted value or its line. `say
    // "hi"` becomes `say hi`.
    if (c == '"' || c == '\r' || c == '\n' || c == '\0') continue;
    // The cap counts kept characters, so dropped ones don't use it up.
    if (out.size() == kKvMaxString) break;
    out += c;
  }
  return out;
}

// Lines come in a fixed order, and `envmap` holds the verdict of the last switch that set it.
// Translucent, additive, pass-bullets and self-illum clear it, while contrast and saturation set
// it again. So a specular mask with translucent writes no $envmap, but translucent with contrast
// on does.
std::string newVMTText(const MaterialSettings& settings, const FileList& files, const MaterialPlace& place) {
  std::string out;
  bool envmap = false;
  const KvNode* shader = listEntryAt(place.shaderList, settings.shader);
  // kFallbackShader is used when the shader position lies past the list.
  appendLine(out, "\"%s\" {", shader ? shader->key.c_str() : kFallbackShader);
  // Written even for field 0. Through saveMaterial a base texture is always present.
  appendLine(out, "    \"$basetexture\" \"%s\"", texturePath(files, place, settings.baseTexture).c_str());
  if (settings.bumpMap >= 1)
    appendLine(out, "    \"$bumpmap\" \"%s\"", texturePath(files, place, settings.bumpMap).c_str());
  if (settings.specularMask >= 1) {
    appendLine(out, "    \"$envmapmask\" \"%s\"", texturePath(files, place, settings.specularMask).c_str());
    envmap = true;
  }
  if (settings.bumpAlphaMask) {
    appendLine(out, "    \"$normalmapalphaenvmapmask\" 1");
    envmap = true;
  }
  if (settings.baseAlphaMask) {
    appendLine(out, "    \"$basemapalphaenvmapmask\" 1");
    envmap = true;
  }
  if (settings.translucent) {
    appendLine(out, "    \"$translucent\" 1");
    envmap = false;
  }
  if (settings.additive) {
    appendLine(out, "    \"$additive\" 1");
    envmap = false;
  }
  if (settings.passBullets) {
    // "%%" prints one literal "%".
    appendLine(out, "    \"%%compilepassbullets\" 1");
    envmap = false;
  }
  if (settings.contrastOn) {
    // %f prints six decimals, so 1.5 becomes "1.500000".
    appendLine(out, "    \"$envmapcontrast\" %f", static_cast<double>(settings.contrast));
    envmap = true;
  }
  if (settings.saturationOn) {
    appendLine(out, "    \"$envmapsaturation\" %f", static_cast<double>(settings.saturation));
    envmap = true;
  }
  if (settings.selfIllum) {
    appendLine(out, "    \"$selfillum\" 1");
    envmap = false;
  }
  if (settings.decal) {
    appendLine(out, "    \"$decal\" 1");
    appendLine(out, "    \"$decalscale\" %f", static_cast<double>(settings.decalScale));
  }
  const std::string keywords = keywordsText(settings);
  if (!keywords.empty()) appendLine(out, "    \"%%keywords\" \"%s\"", keywords.c_str());
  if (settings.noCull) appendLine(out, "    \"$nocule\" 1");
  if (envmap) {
    appendLine(out, "    \"$envmap\" \"env_cubemap\"");
    appendLine(out, "    \"$envmaptint\" \"%s\"", tintText(settings.tint).c_str());
  }
  if (const KvNode* surface = listEntryAt(place.surfaceList, settings.surface))
    appendLine(out, "    \"$surfaceprop\" \"%s\"", surface->key.c_str());
  appendLine(out, "}");
  return out;
}

// Sets or removes each key newVMTText would write, on an existing tree. Here only self-illum
// clears `envmap`; translucent, additive and pass-bullets do not. After a refusal the remaining
// edits still run, and only the first refused key is reported.
bool applyMaterialEdits(KvNode& root, const MaterialSettings& settings, const FileList& files,
                        const MaterialPlace& place, std::string* blockKey) {
  // Without a shader entry the file keeps its own shader.
  if (const KvNode* shader = listEntryAt(place.shaderList, settings.shader))
    if (!equalNoCase(root.key, shader->key)) root.key = shader->key;

  std::string refused;
  auto setText = [&](const char* key, const std::string& text) {
    // A key left empty here keeps the first refusal for the message.
    if (!setKeyString(root, key, text) && refused.empty()) refused = key;
  };
  auto number = [&](const char* key, bool on, double value) {
    // A switch that is off removes the key instead of writing 0.
    if (!on)
      removeKey(root, key);
    else if (!setKeyNumber(root, key, value) && refused.empty())
      refused = key;
  };
  bool envmap = false;
  setText("$basetexture", texturePath(files, place, settings.baseTexture));
  if (settings.bumpMap >= 1)
    setText("$bumpmap", texturePath(files, place, settings.bumpMap));
  else
    removeKey(root, "$bumpmap");
  if (settings.specularMask >= 1) {
    setText("$envmapmask", texturePath(files, place, settings.specularMask));
    envmap = true;
  } else {
    removeKey(root, "$envmapmask");
  }
  number("$normalmapalphaenvmapmask", settings.bumpAlphaMask, 1);
  number("$basemapalphaenvmapmask", settings.baseAlphaMask, 1);
  number("$translucent", settings.translucent, 1);
  number("$additive", settings.additive, 1);
  number("%compilepassbullets", settings.passBullets, 1);
  number("$envmapcontrast", settings.contrastOn, settings.contrast);
  number("$envmapsaturation", settings.saturationOn, settings.saturation);
  // `envmap` is decided from the settings, not from which edits succeeded.
  envmap = envmap || settings.bumpAlphaMask || settings.baseAlphaMask || settings.contrastOn || settings.saturationOn;
  number("$selfillum", settings.selfIllum, 1);
  if (settings.selfIllum) envmap = false;
  number("$decal", settings.decal, 1);
  // $decalscale is kept or removed along with $decal.
  number("$decalscale", settings.decal, settings.decalScale);
  const std::string keywords = keywordsText(settings);
  if (!keywords.empty())
    setText("%keywords", keywords);
  else
    removeKey(root, "%keywords");
  number("$nocule", settings.noCull, 1);
  if (envmap) {
    setText("$envmap", "env_cubemap");
    setText("$envmaptint", tintText(settings.tint));
  } else {
    removeKey(root, "$envmap");
    removeKey(root, "$envmaptint");
  }
  if (const KvNode* surface = listEntryAt(place.surfaceList, settings.surface))
    setText("$surfaceprop", surface->key);
  else
    removeKey(root, "$surfaceprop");
  // `blockKey` is written only on a refusal.
  if (!refused.empty() && blockKey) *blockKey = refused;
  return refused.empty();
}

std::string updatedVMTText(const KvTree& edited) { return stripBlankLinesText(rewriteVMTText(edited)); }

// The text is parsed in memory with the readers' tolerant syntax before the file is touched.
bool writeVMTUpdate(const std::string& path, const KvTree& edited, std::string* why) {
  const std::string text = updatedVMTText(edited);
  // Checked before anything is written: a file that no longer reads would
  // leave the material unusable.
  KvTree check;
  VmtReadError syntax;
  if (!loadVMTMemory(text, check, &syntax, KvSyntax::Tolerant)) {
    if (why) *why = "the edited text would not read back (" + describeVmtReadError(syntax) + ")";
    return false;
  }
  FileError error;
  if (!writeFileReplacing(path, {{reinterpret_cast<const uint8_t*>(text.data()), text.size()}}, &error)) {
    if (why) *why = "can't write the file: " + describeFileError(error);
    return false;
  }
  return true;
}

void saveMaterial(int materialIndex, const MaterialSettings& settings, FileList& files, const MaterialPlace& place) {
  // Without a base texture there is no name, so nothing is saved and no message is shown.
  const std::string name = vmtFileName(files, settings);
  if (name.empty()) return;
  // A negative index means the dialog was opened for a new material.
  if (materialIndex < 0) {
    writeNewFile(name, settings, files, place);
    return;
  }
  // The file named after the chosen base texture is the one written, whichever
  // entry the dialog was opened on.
  const int index = findMaterial(files, name);
  trace("out existing mat file (%d)", index);
  // A base texture whose file isn't listed yet gets a new file, even when an existing entry was
  // being edited.
  if (index < 0)
    writeNewFile(name, settings, files, place);
  else
    updateFile(index, name, settings, files, place);
}

}  // namespace tesk
