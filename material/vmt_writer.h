// saveMaterial: a new VMT file written line by line from MaterialSettings, or
// an existing one updated through tree edits so hand-written content survives.
#pragma once

#include <string>
#include <string_view>

#include "keyvalues/kv_tree.h"
#include "material/material_settings.h"
#include "filelist/file_list_model.h"

namespace tesk {

// Where a material is saved and what the configuration offers.
struct MaterialPlace {
  std::string workDir;    // folder of the VMT files; empty for the current directory
  std::string localPath;  // the working directory below the material root, may be empty
  const KvNode* shaderList = nullptr;   // first entry of the configuration's "shader" block
  const KvNode* surfaceList = nullptr;  // first entry of its "material" block
};

// Head line of a new file when the shader list has no entry at the selected
// position (a configuration without a "shader" block): the common brush shader.
inline constexpr const char* kFallbackShader = "LightmappedGeneric";

// A string value as it may stand between quotes: double quotes, line breaks
// and NUL bytes dropped, cut to the longest string the reader accepts.
std::string vmtSafeString(std::string_view text);

// The whole text of a new VMT file, CR LF after every line.
std::string newVMTText(const MaterialSettings& settings, const FileList& files, const MaterialPlace& place);

// The update's edits on a VMT root: its name, then the entries driven by the
// settings, each marked for the rewriter. False when an entry it must set
// holds a block (the first such key in `blockKey`): a value can't replace a
// block without losing its entries, so the edited root is to be thrown away.
bool applyMaterialEdits(KvNode& root, const MaterialSettings& settings, const FileList& files,
                        const MaterialPlace& place, std::string* blockKey = nullptr);

// The text an edited material tree is written as: its own text with only the
// edits written anew, and the blank lines that removed entries leave dropped.
std::string updatedVMTText(const KvTree& edited);

// Writes updatedVMTText to `path` in one write, through a temporary file.
// Nothing is written when that text would not read back. False on failure,
// with the cause in `why` ("can't write the file: No space left on device").
bool writeVMTUpdate(const std::string& path, const KvTree& edited, std::string* why = nullptr);

// Writes the VMT named after the base texture. A new material (materialIndex
// < 0), or one whose file is not listed, gets a new file which is then read
// into the list; a listed one is updated in place, rewritten and read again.
// Nothing happens without a base texture. A file that can't be written, and
// an update refused because an entry to set holds a block, leave the file as
// it was and show why (caption " tesk"); a listed entry keeps its tree unless
// the re-read succeeds.
void saveMaterial(int materialIndex, const MaterialSettings& settings, FileList& files, const MaterialPlace& place);

}  // namespace tesk
