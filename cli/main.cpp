// tesk-cli: the command-line face of tesk's core.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/platform.h"

namespace tesk::cli {
namespace {

const char kHelp[] =
    "usage: tesk-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  info FILE.vtf...\n"
    "      Show each texture's version, size, format (DXT1/DXT5), flags by name,\n"
    "      reflectivity, low-resolution image and a table of its mip levels.\n"
    "\n"
    "  export FILE.vtf OUT.bmp|OUT.tga [--mips]\n"
    "      Save the largest mip level as a 24-bit BMP file, or as a TGA file with\n"
    "      the texture's alpha channel (32-bit when the texture has alpha). With\n"
    "      --mips (BMP only) save every level side by side, with the alpha view\n"
    "      below for textures with alpha. An existing OUT file is replaced.\n"
    "\n"
    "  convert IMAGE... [-o DIR] [--scale WxH | --scale nearest] [--normal] [-j N]\n"
    "      Make one VTF texture per BMP or TGA image, named as the image with\n"
    "      .vtf for its ending, in DIR (default: the current folder): DXT1, or\n"
    "      DXT5 when the image has alpha, with every mip level. Sides must be\n"
    "      powers of two from 4 to 2048; --scale WxH scales other images to\n"
    "      WxH, --scale nearest to the nearest powers of two. --normal makes\n"
    "      normal maps; so does a texture name ending in _normal.vtf. Images\n"
    "      convert on N cores at once (default: all). An existing texture is\n"
    "      replaced. A failed image does not stop the others.\n"
    "\n"
    "  alpha TEXTURE.vtf IMAGE\n"
    "      Give the texture an alpha channel from the image's brightness (the\n"
    "      image is scaled to the texture's size when they differ). The texture\n"
    "      becomes DXT5; its colour is kept. Only textures as tesk writes them\n"
    "      (VTF 7.1, one frame, full mip chain) are changed.\n"
    "\n"
    "  vmt check FILE...\n"
    "      Parse each VMT file; a file with a syntax error is reported with its\n"
    "      line.\n"
    "\n"
    "  vmt set FILE KEY VALUE [--number]\n"
    "  vmt remove FILE KEY\n"
    "      Set (or add) or remove one entry of the material's root block, as the\n"
    "      Material dialog updates a material: everything else in the file stays\n"
    "      as it was. --number writes the value as a number. A value can't hold\n"
    "      a double quote or a line break.\n"
    "\n"
    "  contentlist DIR [-o FILE]\n"
    "      Write the content list for bspzip of the folder's materials (.vmt)\n"
    "      and textures (.vtf), as the desktop program writes it: two lines per\n"
    "      file, its name in the game's archive (materials\\ and the folder's\n"
    "      path below a folder named materials) and its path on disk; materials\n"
    "      first, each kind sorted by name ignoring case, at most 200 of each.\n"
    "      Lines end in CR LF. Without -o the list goes to standard output; an\n"
    "      existing FILE is replaced. Materials that don't parse and unreadable\n"
    "      textures are left out, named on standard error, and the exit status\n"
    "      is 1.\n"
    "\n"
    "  thumbnail FILE.vtf OUT.png [--size N]\n"
    "      Save the texture's picture as a PNG of at most N pixels a side\n"
    "      (default 256): the largest mip level that fits, scaled down when\n"
    "      none does; alpha and aspect kept. File managers call this to show\n"
    "      VTF thumbnails. Reads VTF 7.0 to 7.5 in every common format.\n"
    "\n"
    "  help, --help, -h\n"
    "      Show this text.\n"
    "\n"
    "tesk reads VTF 7.1 textures in DXT1 or DXT5 whose sides are powers of two\n"
    "from 4 to 8192. Errors name the file and the reason on standard error.\n"
    "Exit status: 0 when every file worked, 1 when one failed, 2 for a wrong\n"
    "command line.\n";

}  // namespace

FileReporter::FileReporter() {
  setMessageHook([this](const Message& message) -> int {
    std::string text = message.text;
    // The reporter names the file; a message that starts with it says it twice.
    for (const std::string& lead : {file_ + ":\n", file_ + "\n"})
      if (!file_.empty() && text.compare(0, lead.size(), lead) == 0) {
        text.erase(0, lead.size());
        break;
      }
    for (char& c : text)
      if (c == '\n') c = ' ';
    pending_.push_back(text);
    return (message.style & 0x0F) == kMsgYesNo ? kAnswerNo : kAnswerOk;
  });
}

FileReporter::~FileReporter() { setMessageHook(nullptr); }

void FileReporter::begin(const std::string& file) {
  file_ = file;
  pending_.clear();
}

bool FileReporter::flush(const std::string& detail) {
  for (size_t i = 0; i < pending_.size(); ++i) {
    const bool last = i + 1 == pending_.size();
    std::fprintf(stderr, "tesk-cli: %s: %s%s%s\n", file_.c_str(), pending_[i].c_str(),
                 last && !detail.empty() ? ": " : "", last ? detail.c_str() : "");
  }
  const bool any = !pending_.empty();
  pending_.clear();
  return any;
}

void FileReporter::error(const std::string& text) {
  std::fprintf(stderr, "tesk-cli: %s: %s\n", file_.c_str(), text.c_str());
}

void usageError(const std::string& text) {
  std::fprintf(stderr, "tesk-cli: %s\nTry 'tesk-cli --help'.\n", text.c_str());
}

}  // namespace tesk::cli

int main(int argc, char** argv) {
  using namespace tesk::cli;
  if (argc < 2) {
    std::fputs(kHelp, stderr);
    return kExitUsage;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "help" || command == "--help" || command == "-h") {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  if (command == "info") return runInfo(args);
  if (command == "export") return runExport(args);
  if (command == "convert") return runConvert(args);
  if (command == "alpha") return runAlpha(args);
  if (command == "contentlist") return runContentList(args);
  if (command == "vmt") return runVmt(args);
  if (command == "thumbnail") return runThumbnail(args);
  usageError("unknown command '" + command + "'");
  return kExitUsage;
}
