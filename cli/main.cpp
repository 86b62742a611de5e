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
  // The command word compared with argv[1]. Two entries are both named "vmt", and the help lookup
  // keeps every entry whose name matches.
  const char* name;
  // commandHelp reads this only after the name matches and a subcommand is asked for, so an empty
  // value never filters an entry out.
  const char* subcommand;  // for vmt: check, set or remove; "" for the others
  // One or more forms separated by '\n', with no newline after the last one; entryText adds a
  // newline after each form and gives the first form its own lead.
  const char* usage;
  // Already indented six spaces and ending in a newline, so it is appended exactly as written.
  const char* text;
};

// The order here is the order of the full help, and help COMMAND and COMMAND --help find a command
// only through this table.
const CommandHelp kCommands[] = {
    {"info", "", "info FILE.vtf...",
     "      Show each texture's version, size, format, flags by name,\n"
     "      reflectivity, low-resolution image and a table of its mip levels\n"
     "      (each level's bytes for every frame, face and slice, and where it\n"
     "      starts), then its header size, frames, faces, depth, bump scale and,\n"
     "      from VTF 7.3 on, its resources by tag with the values tesk knows\n"
     "      (CRC, LOD clamp, texture settings, key values).\n"},
    {"export", "", "export FILE.vtf OUT.bmp|OUT.tga|OUT.png [--level N] [--frame N] [--face N] [--slice N]\n"
                   "export FILE.vtf OUT.bmp --mips [--frame N] [--face N] [--slice N]\n"
                   "export DIR -o OUTDIR --format png|tga|bmp [--mips] [-j N] [-q]",
     "      Save one image of the texture: the largest mip level (or level N,\n"
     "      0 the largest) of frame, face and depth slice N (each from 0,\n"
     "      default 0) as a 24-bit BMP file, or as a TGA or PNG file with the\n"
     "      texture's alpha channel when it has one. With --mips (BMP only)\n"
     "      save every level side by side, with the alpha view below for\n"
     "      textures with alpha. An index the texture lacks is refused (exit\n"
     "      status 2). An existing OUT file is replaced.\n"
     "      Given a folder, export every .vtf file beneath it into OUTDIR under\n"
     "      the same relative path with the new extension (folders are made), on\n"
     "      N cores at once (default: all), with a progress line per texture on\n"
     "      standard error and a summary, unless -q is given. A failed texture\n"
     "      does not stop the others.\n"},
    {"convert", "",
     "convert IMAGE... [-o DIR] [--scale WxH | --scale nearest] [--normal] [-j N] [-q]\n"
     "        [--quality fast|high] [--format auto|dxt1|dxt5|bgr888|bgra8888|i8|ia88]\n"
     "        [--normal-format dxt1|dxt5|bgr888] [--normal-source height|normal]\n"
     "        [--flip-green] [--mip-filter box|kaiser|lanczos] [--linear-mips]",
     "      Make one VTF texture per image (BMP, TGA, PNG, JPEG, GIF or PSD, told\n"
     "      by its contents), named as the image with its extension replaced by\n"
     "      .vtf (brick.jpeg and brick both give brick.vtf), in DIR (default:\n"
     "      the current folder; made when missing): DXT1, or DXT5 when the\n"
     "      image has alpha, with every mip level. Sides must be powers of two\n"
     "      from 4 to 2048; --scale WxH scales other images to WxH, --scale\n"
     "      nearest to the nearest powers of two. --normal makes normal maps; so\n"
     "      does a texture name ending in _normal.vtf. Images convert on N cores\n"
     "      at once (default: all). An existing texture is replaced. A failed\n"
     "      image does not stop the others. A summary line follows, unless -q is\n"
     "      given.\n"
     "      Choices (the defaults write the textures the desktop program writes\n"
     "      with its own defaults): --quality high uses the slower encoder that\n"
     "      fits each block's colours; --format picks the stored format (auto:\n"
     "      DXT1, DXT5 with alpha, a normal map in --normal-format, DXT1 by\n"
     "      default); --normal-source normal takes an image that already is a\n"
     "      normal map as it is (its smaller levels set back to unit length),\n"
     "      --flip-green turns a normal map's green over (the other Y\n"
     "      convention); --mip-filter chooses how each level is made from the\n"
     "      one above (box: the 2x2 average), --linear-mips filters colour in\n"
     "      linear light. The texture is always VTF 7.1.\n"},
    {"alpha", "", "alpha TEXTURE.vtf IMAGE [--quality fast|high] [-q]",
     "      Give the texture an alpha channel from the image's brightness (any\n"
     "      kind convert reads, scaled to the texture's size when they differ).\n"
     "      The texture becomes DXT5; its colour is kept. Only textures as tesk\n"
     "      writes them (VTF 7.1, one frame, full mip chain) are changed. Says\n"
     "      what it did in one line, unless -q is given.\n"},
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
    {"packlist", "",
     "packlist MAP.bsp|MAP.vmf --game DIR... [--stock DIR|FILE_dir.vpk]... [--include PATH]...\n"
     "packlist ... [--exclude GLOB]... [-o LIST.txt] [--report FILE.json]",
     "      Write the add list for bspzip of every file the map needs that the\n"
     "      game does not have: its materials and their textures (every texture\n"
     "      key, fallbacks, patch includes), models with their side files and\n"
     "      materials, sounds, skybox faces and the map's side files. Files are\n"
     "      looked for in the --game folders in order; one the --stock folders or\n"
     "      VPK archives hold, or the map holds already, is not listed. Two lines\n"
     "      per file: its name in the archive (lower case, forward slashes) and\n"
     "      its path on disk; sorted by name, LF line ends. Without -o the list\n"
     "      goes to standard output. --include adds a game path, --exclude leaves\n"
     "      out names matching the glob (* and ?). A summary and each missing\n"
     "      file with what named it go to standard error; --report writes all of\n"
     "      it as JSON. Exit status 1 when a file is missing.\n"},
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

// Appended only after the full listing; a single command's help leaves it out.
const char kHelpEnd[] =
    "tesk writes VTF 7.1 textures in DXT1 or DXT5 whose sides are powers of two\n"
    "from 4 to 2048. info, export and thumbnail read VTF 7.0 to 7.5 in every\n"
    "common format, with frames, cube-map faces and depth slices; 16-bit float\n"
    "and integer formats are shown clamped to 0..1. Errors name the file and\n"
    "the reason on standard error.\n"
    "Exit status: 0 when every file worked, 1 when one failed, 2 for a wrong\n"
    "command line.\n";

// An entry's forms, one a line, each after `lead` (after `more` from the
// second on), then what it does.
std::string entryText(const CommandHelp& entry, const std::string& lead, const std::string& more) {
  std::string out;
  const std::string usage = entry.usage;
  // Each pass takes one form up to the next '\n', or up to the end where find returns npos and min
  // clamps it. For example, the vmt set usage with the usage leads gives "usage: tesk-cli vmt set
  // ...\n       tesk-cli vmt remove ...\n", and the second indent matches the width of the first
  // lead.
  for (size_t start = 0; start < usage.size();) {
    const size_t end = std::min(usage.find('\n', start), usage.size());
    // out is empty only before the first form, so only that form gets lead.
    out += (out.empty() ? lead : more) + usage.substr(start, end - start) + "\n";
    // Steps past the '\n'. After the last form, start passes the size and the loop ends, so no
    // empty form line is produced.
    start = end + 1;
  }
  return out + entry.text;
}

std::string fullHelp() {
  std::string out = "usage: tesk-cli COMMAND [ARGUMENTS]\n\nCommands:\n";
  // Two spaces go before every form, and a blank line separates entries.
  for (const CommandHelp& entry : kCommands) out += entryText(entry, "  ", "  ") + "\n";
  return out + kHelpEnd;
}

// The help of one command (of vmt's subcommand when one is named), or "" for
// a name that is no command.
std::string commandHelp(const std::string& name, const std::string& subcommand) {
  std::string out;
  for (const CommandHelp& entry : kCommands) {
    // Every entry with the name is kept, so "vmt" alone gives check's and set's help with a blank
    // line between them.
    if (name != entry.name) continue;
    // "remove" is told with "set".
    const std::string sub = subcommand == "remove" ? "set" : subcommand;
    // An entry is skipped only when a subcommand is asked for, the entry has one, they differ, and
    // the asked one is check or set. So "vmt check" gives check's entry, "vmt remove" gives set's,
    // and "vmt frob" gives both. A second word after any other command changes nothing, because
    // those entries have "".
    if (!sub.empty() && *entry.subcommand && sub != entry.subcommand && (sub == "check" || sub == "set")) continue;
    // The blank line goes only between entries, never before the first.
    out += (out.empty() ? "" : "\n") + entryText(entry, "usage: tesk-cli ", "       tesk-cli ");
  }
  return out;
}

// "--help" or "-h" among a command's arguments. In "vmt set FILE KEY VALUE"
// the word after KEY is the value, whatever it says, and "--" ends the
// options.
bool asksForHelp(const std::string& command, const std::vector<std::string>& args) {
  // Only "vmt set" gets the value rule. "vmt remove FILE -h", "vmt check" and every other command
  // show help on any --help or -h.
  const bool vmtSet = command == "vmt" && !args.empty() && args[0] == "set";
  int words = 0;
  // For vmt set, scanning starts after "set", so the word count starts at FILE.
  for (size_t i = vmtSet ? 1 : 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help is tested before "--", so a --help that comes before "--" still counts.
    if (arg == "--help" || arg == "-h") return true;
    if (!vmtSet) continue;
    if (arg == "--") return false;
    // The counted words are FILE and then KEY; -q and --number don't count. Trace with args {set,
    // a.vmt, $x, --help}: i=1 counts 1, i=2 counts 2 and skips i=3, so "--help" is taken as the
    // VALUE and the command runs.
    if (arg != "-q" && arg != "--number" && ++words == 2) ++i;  // KEY: the value follows
  }
  return false;
}

}  // namespace

FileReporter::FileReporter() {
  // While the reporter lives, messages go into a queue instead of being shown. begin must name the
  // file before they arrive, or the file-name prefix is not stripped.
  setMessageHook([this](const Message& message) -> int {
    std::string text = message.text;
    // The reporter names the file; a message that starts with it says it twice.
    for (const std::string& lead : {file_ + ":\n", file_ + "\n"})
      if (!file_.empty() && text.compare(0, lead.size(), lead) == 0) {
        // For example, with file_ "a.vtf", refuseAlpha's "a.vtf\ncan't add alpha: x" becomes
        // "can't add alpha: x". The ":\n" form is tried first, and only one prefix is removed.
        text.erase(0, lead.size());
        break;
      }
    // Line breaks become spaces, so each message prints as one line on standard error.
    for (char& c : text)
      if (c == '\n') c = ' ';
    // Held until flush; nothing is printed here.
    pending_.push_back(text);
    // The hook's reply is whatever quietAnswer gives for the message's style.
    return quietAnswer(message.style);
  });
}

// The hook captures this, so it is cleared on destruction. Clearing removes whatever hook is set
// at that moment.
FileReporter::~FileReporter() { setMessageHook(nullptr); }

void FileReporter::begin(const std::string& file) {
  file_ = file;
  // Messages left unflushed from the previous file are dropped, not printed under the new name.
  pending_.clear();
}

// Each pending message goes on its own line, and detail is added only after the last. For example,
// pending {"x", "y"} with detail "z" prints "tesk-cli: f: x" and "tesk-cli: f: y: z". With nothing
// pending, detail is not printed at all and false is returned.
bool FileReporter::flush(const std::string& detail) {
  for (size_t i = 0; i < pending_.size(); ++i) {
    const bool last = i + 1 == pending_.size();
    std::fprintf(stderr, "tesk-cli: %s: %s%s%s\n", file_.c_str(), pending_[i].c_str(),
                 last && !detail.empty() ? ": " : "", last ? detail.c_str() : "");
  }
  // True when at least one message was printed.
  const bool any = !pending_.empty();
  pending_.clear();
  return any;
}

void FileReporter::error(const std::string& text) {
  // Printed at once, apart from the queue; pending messages are neither printed nor cleared.
  std::fprintf(stderr, "tesk-cli: %s: %s\n", file_.c_str(), text.c_str());
}

void usageError(const std::string& text) {
  // Only prints; the caller chooses the exit status.
  std::fprintf(stderr, "tesk-cli: %s\nTry 'tesk-cli --help'.\n", text.c_str());
}

}  // namespace tesk::cli

int main(int argc, char** argv) {
  using namespace tesk::cli;
  if (argc < 2) {
    // With no command, the full help goes to standard error with the usage status, unlike "help",
    // which uses standard output and succeeds.
    std::fputs(fullHelp().c_str(), stderr);
    return kExitUsage;
  }
  const std::string command = argv[1];
  // The arguments after the command word; every runner gets these, never the program name or the
  // command.
  const std::vector<std::string> args(argv + 2, argv + argc);
  // --version counts only as the command word; later among the arguments it goes to the command.
  if (command == "--version") {
    std::printf("tesk-cli %s\n", TESK_VERSION);
    return kExitOk;
  }
  if (command == "help" || command == "--help" || command == "-h") {
    if (args.empty()) {
      std::fputs(fullHelp().c_str(), stdout);
      return kExitOk;
    }
    // "help --help" and "help -h" show help's own entry. args[1], when given, is the subcommand,
    // which only vmt's entries use.
    const std::string help = commandHelp(args[0] == "--help" || args[0] == "-h" ? "help" : args[0],
                                         args.size() > 1 ? args[1] : "");
    // Empty means no entry has that name.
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
    // args[0] is passed as the subcommand, so "vmt set ... --help" shows set's entry alone.
    const std::string help = commandHelp(command, args.empty() ? "" : args[0]);
    // An unknown command asked for help finds none and falls through to the unknown-command error
    // below.
    if (!help.empty()) {
      std::fputs(help.c_str(), stdout);
      return kExitOk;
    }
  }
  // Each runner returns its exit status itself.
  if (command == "info") return runInfo(args);
  if (command == "export") return runExport(args);
  if (command == "convert") return runConvert(args);
  if (command == "alpha") return runAlpha(args);
  if (command == "contentlist") return runContentList(args);
  if (command == "packlist") return runPackList(args);
  if (command == "vmt") return runVmt(args);
  if (command == "thumbnail") return runThumbnail(args);
  usageError("unknown command '" + command + "'");
  return kExitUsage;
}
