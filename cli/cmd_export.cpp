// tesk-cli export: a texture's largest level, or all its levels, as an image.
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "codec/vtf_export.h"
#include "keyvalues/kv_tree.h"

namespace tesk::cli {

int runExport(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  bool mips = false;
  for (const std::string& arg : args) {
    if (arg == "--mips")
      mips = true;
    else if (arg.size() > 1 && arg[0] == '-') {
      usageError("export: unknown option '" + arg + "'");
      return kExitUsage;
    } else
      files.push_back(arg);
  }
  if (files.size() != 2) {
    usageError("export needs a VTF file and an output file");
    return kExitUsage;
  }
  const std::string& vtf = files[0];
  const std::string& out = files[1];
  const bool tga = endsWithNoCase(out, ".tga");
  if (!tga && !endsWithNoCase(out, ".bmp")) {
    usageError("export: the output file must end in .bmp or .tga: '" + out + "'");
    return kExitUsage;
  }
  if (tga && mips) {
    usageError("export: --mips writes a BMP file, not '" + out + "'");
    return kExitUsage;
  }
  FileReporter reporter;
  reporter.begin(vtf);
  VtfError error;
  const int result = tga    ? saveVTFasTga(vtf, out, &error)
                     : mips ? saveVTFmipsAsBmp(vtf, out, &error)
                            : saveVTFasBmp(vtf, out, &error);
  // A texture that was read but not written has no error of its own.
  reporter.flush(error.kind == VtfError::None ? "" : vtfErrorDetail(error));
  return result == 0 ? kExitOk : kExitFailed;
}

}  // namespace tesk::cli
