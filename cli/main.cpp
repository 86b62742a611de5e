// tesk-cli: the command-line face of tesk's core.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/platform.h"

namespace tesk::cli {
namespace {

// One entry per command: how it is called (one line per form) and what it
// does. The whole help text and each command's own are made from these.
struct CommandHelp {
  const char* name;
  const char* subcommand;  // for vmt: check, set or remove; "" for the others
  const char* usage;
  const char* text;
};

const CommandHelp kCommands[] = {
    {"info", "", "info FILE.vtf...",
     "      Show each texture's version, size, format (DXT1/DXT5), flags by name,\n"
     "      reflectivity, low-resolution image and a table of its mip levels.\n"},
    {"export", "", "export FILE.vtf OUT.bmp|OUT.tga [--mips]",
     "      Save the largest mip level as a 24-bit BMP file, or as a TGA file with\n"
     "      the texture's alpha channel (32-bit when the texture has alpha). With\n"
     "      --mips (BMP only) save every level side by side, with the alpha view\n"
     "      below for textures with alpha. An existing OUT file is replaced.\n"},
    {"convert", "", "convert IMAGE... [-o DIR] [--scale WxH | --scale nearest] [--normal] [-j N] [-q]",
     "      Make one VTF texture per BMP or TGA image, named as the image with\n"
     "      its extension replaced by .vtf (brick.bmp and brick both give\n"
     "      brick.vtf), in DIR (default: the current folder; made when missing):\n"
     "      DXT1, or DXT5 when the image has alpha, with every mip level. Sides\n"
     "      must be powers of two from 4 to 2048; --scale WxH scales other images\n"
     "      to WxH, --scale nearest to the nearest powers of two. --normal makes\n"
     "      normal maps; so does a texture name ending in _normal.vtf. Images\n"
     "      convert on N cores at once (default: all). An existing texture is\n"
     "      replaced. A failed image does not stop the others. A summary line\n"
     "      follows, unless -q is given.\n"},
    {"alpha", "", "alpha TEXTURE.vtf IMAGE [-q]",
     "      Give the texture an alpha channel from the image's brightness (the\n"
     "      image is scaled to the texture's size when they differ). The texture\n"
     "      becomes DXT5; its colour is kept. Only textures as tesk writes them\n"
     "      (VTF 7.1, one frame, full mip chain) are changed. Says what it did\n"
     "      in one line, unless -q is given.\n"},
    {"vmt", "check", "vmt check FILE... [--strict]",
     "      Parse each VMT file as the game reads materials (keys and values\n"
     "      with or without quotes, conditions, #include lines); a file with a\n"
     "      syntax error is reported with its line and what was expected there.\n"
     "      --strict takes only fully quoted KeyValues text.\n"},
    {"vmt", "set", "vmt set FILE KEY VALUE [--number] [-q]\nvmt remove FILE KEY [-q]",
     "      Set (or add) or remove one entry of the material's root block, as the\n"
     "      Material dialog updates a material: everything else in the file stays\n"
     "      as it was. --number writes the value as a number. A value can't hold\n"
     "      a double quote or a line break, nor take the place of a block. The\n"
     "      word after KEY is the value as given (even -q or --help); -- ends the\n"
     "      options. Says what it did in one line, unless -q is given.\n"},
    {"contentlist", "", "contentlist DIR [-o FILE]",
     "      Write the content list for bspzip of the folder's materials (.vmt)\n"
     "      and textures (.vtf), as the desktop program writes it: two lines per\n"
     "      file, its name in the game's archive (materials\\ and the folder's\n"
     "      path below a folder named materials) and its path on disk; materials\n"
     "      first, each kind sorted by name ignoring case, at most 200 of each.\n"
     "      Lines end in CR LF. Without -o the list goes to standard output; an\n"
     "      existing FILE is replaced. Materials that don't parse and unreadable\n"
     "      textures are left out, named on standard error, and the exit status\n"
     "      is 1.\n"},
    {"thumbnail", "", "thumbnail FILE.vtf OUT.png [--size N]",
     "      Save the texture's picture as a PNG of at most N pixels a side\n"
     "      (default 256): the largest mip level that fits, scaled down when\n"
     "      none does; alpha and aspect kept. File managers call this to show\n"
     "      VTF thumbnails. Reads VTF 7.0 to 7.5 in every common format.\n"},
    {"help", "", "help [COMMAND], --help, -h, COMMAND --help",
     "      Show this text, or one command's.\n"},
    {"--version", "", "--version",
     "      Show tesk's version.\n"},
};

const char kHelpEnd[] =
    "tesk reads VTF 7.1 textures in DXT1 or DXT5 whose sides are powers of two\n"
    "from 4 to 8192. Errors name the file and the reason on standard error.\n"
    "Exit status: 0 when every file worked, 1 when one failed, 2 for a wrong\n"
    "command line.\n";

// An entry's forms, one a line, each after `lead` (after `more` from the
// second on), then what it does.
std::string entryText(const CommandHelp& entry, const std::string& lead, const std::string& more) {
  std::string out;
  const std::string usage = entry.usage;
  for (size_t start = 0; start < usage.size();) {
    const size_t end = std::min(usage.find('\n', start), usage.size());
    out += (out.empty() ? lead : more) + usage.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return out + entry.text;
}

std::string fullHelp() {
  std::string out = "usage: tesk-cli COMMAND [ARGUMENTS]\n\nCommands:\n";
  for (const CommandHelp& entry : kCommands) out += entryText(entry, "  ", "  ") + "\n";
  return out + kHelpEnd;
}

// The help of one command (of vmt's subcommand when one is named), or "" for
// a name that is no command.
std::string commandHelp(const std::string& name, const std::string& subcommand) {
  std::string out;
  for (const CommandHelp& entry : kCommands) {
    if (name != entry.name) continue;
    // "remove" is told with "set".
    const std::string sub = subcommand == "remove" ? "set" : subcommand;
    if (!sub.empty() && *entry.subcommand && sub != entry.subcommand && (sub == "check" || sub == "set")) continue;
    out += (out.empty() ? "" : "\n") + entryText(entry, "usage: tesk-cli ", "       tesk-cli ");
  }
  return out;
}

// "--help" or "-h" among a command's arguments. In "vmt set FILE KEY VALUE"
// the word after KEY is the value, whatever it says, and "--" ends the
// options.
bool asksForHelp(const std::string& command, const std::vector<std::string>& args) {
  const bool vmtSet = command == "vmt" && !args.empty() && args[0] == "set";
  int words = 0;
  for (size_t i = vmtSet ? 1 : 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") return true;
    if (!vmtSet) continue;
    if (arg == "--") return false;
    if (arg != "-q" && arg != "--number" && ++words == 2) ++i;  // KEY: the value follows
  }
  return false;
}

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
    return quietAnswer(message.style);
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
    std::fputs(fullHelp().c_str(), stderr);
    return kExitUsage;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "--version") {
    std::printf("tesk-cli %s\n", TESK_VERSION);
    return kExitOk;
  }
  if (command == "help" || command == "--help" || command == "-h") {
    if (args.empty()) {
      std::fputs(fullHelp().c_str(), stdout);
      return kExitOk;
    }
    const std::string help = commandHelp(args[0] == "--help" || args[0] == "-h" ? "help" : args[0],
                                         args.size() > 1 ? args[1] : "");
    if (help.empty()) {
      usageError("help: unknown command '" + args[0] + "'");
      return kExitUsage;
    }
    std::fputs(help.c_str(), stdout);
    return kExitOk;
  }
  // "COMMAND --help" (or -h) anywhere among its arguments shows that
  // command's help and does nothing else.
  if (asksForHelp(command, args)) {
    const std::string help = commandHelp(command, args.empty() ? "" : args[0]);
    if (!help.empty()) {
      std::fputs(help.c_str(), stdout);
      return kExitOk;
    }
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
