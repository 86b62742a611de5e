// tesk-cli export: one image of a texture, or all its levels, as a BMP, TGA
// or PNG file; or every texture beneath a folder, on all cores.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "cli/cli.h"
#include "codec/vtf_export.h"
#include "keyvalues/kv_tree.h"
#include "platform/files.h"

namespace tesk::cli {
namespace {

namespace fs = std::filesystem;

// Holds the parsed export command line: `files` takes every argument that isn't an option, and
// `request` carries the level, frame, face, slice and mips choices on to exportVtfImage.
struct ExportOptions {
  std::vector<std::string> files;
  VtfExportRequest request;
  // request.level alone can't tell an explicit "--level 0" from the default. This flag records
  // that --level was given, so parseExport can refuse it next to --mips.
  bool levelGiven = false;
  std::string outputDir;  // folder export
  std::string format;     // folder export: png, tga or bmp
  // 0 means no -j was given, and exportFolder then asks std::thread::hardware_concurrency.
  // parseExport refuses "-j 0", so 0 can only come from the default.
  unsigned jobs = 0;
  bool quiet = false;
};

// Accepts only 1 to 9 decimal digits, so the largest value, 999999999, fits in uint32_t and
// std::stoul can't throw. For example "12" gives 12, while "", "-1", "+3" and "1e3" all give false
// and leave `value` unchanged.
bool parseNumber(const std::string& text, uint32_t& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = static_cast<uint32_t>(std::stoul(text));
  return true;
}

bool parseExport(const std::vector<std::string>& args, ExportOptions& options) {
  VtfExportRequest& request = options.request;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Points at the request field that one of the four index options sets, or is null for any
    // other argument. This lets --level, --frame, --face, --slice and -j share one branch that
    // reads the number.
    uint32_t* index = arg == "--level"   ? &request.level
                      : arg == "--frame" ? &request.frame
                      : arg == "--face"  ? &request.face
                      : arg == "--slice" ? &request.slice
                                         : nullptr;
    if (arg == "--mips") {
      request.mips = true;
    } else if (arg == "-q") {
      options.quiet = true;
    } else if (index || arg == "-j") {
      uint32_t value = 0;
      // The number is the next argument. A missing or non-digit value is refused. -j also refuses
      // 0, while the index options accept 0 as the first item.
      if (i + 1 >= args.size() || !parseNumber(args[i + 1], value) || (arg == "-j" && value == 0)) {
        usageError("export: " + arg + (arg == "-j" ? " takes a number of jobs from 1" : " takes a number from 0"));
        return false;
      }
      if (index) *index = value;
      else options.jobs = value;
      if (arg == "--level") options.levelGiven = true;
      // Skips the value that was just consumed, so it isn't read again as a file name.
      ++i;
    } else if (arg == "-o" || arg == "--format") {
      if (i + 1 >= args.size()) {
        usageError("export: " + arg + (arg == "-o" ? " needs a folder" : " needs png, tga or bmp"));
        return false;
      }
      (arg == "-o" ? options.outputDir : options.format) = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" has size 1, so it falls through to the file list instead of landing here as an
      // unknown option.
      usageError("export: unknown option '" + arg + "'");
      return false;
    } else {
      options.files.push_back(arg);
    }
  }
  // This is checked after the loop, so the refusal holds whatever order --mips and --level come
  // in.
  if (request.mips && options.levelGiven) {
    usageError("export: --mips writes every level; it can't be given with --level");
    return false;
  }
  return true;
}

// The image file kind of an extension or a --format word ("png", "TGA").
bool kindOf(std::string_view word, VtfExportKind& kind) {
  // Requiring exactly three characters turns endsWithNoCase into a case-insensitive equality.
  // "PNG" gives Png, while "jpeg" and "xpng" give false. On false, `kind` keeps its old value.
  if (word.size() != 3) return false;
  if (endsWithNoCase(word, "bmp")) kind = VtfExportKind::Bmp;
  else if (endsWithNoCase(word, "tga")) kind = VtfExportKind::Tga;
  else if (endsWithNoCase(word, "png")) kind = VtfExportKind::Png;
  else return false;
  return true;
}

// `usage` is set only when exportVtfImage reports OutOfRange, so callers exit with kExitUsage for
// an index the texture lacks and kExitFailed for anything else.
struct Outcome {
  bool usage = false;  // an index the texture lacks: a wrong command line
  std::string error;   // "" when the image was written
};

// Reads one texture and writes the image file. Writes nothing on failure.
Outcome exportOne(const std::string& vtf, const std::string& out, const VtfExportRequest& request) {
  FileError fileError;
  // A file larger than kVtfTextureMaxFileSize is refused here, before any decoding.
  const auto bytes = readWholeFile(vtf, kVtfTextureMaxFileSize, &fileError);
  if (!bytes) return {false, "can't open VTF file: " + describeFileError(fileError)};
  VtfExportResult result = exportVtfImage(bytes->data(), bytes->size(), request);
  // Every status other than Ok ends the export with the codec's own message, before any output
  // path is touched.
  if (result.status != VtfExportResult::Ok) return {result.status == VtfExportResult::OutOfRange, result.message};
  // The source is never written over, even through a link at the output path.
  std::error_code ec;
  // The error_code overload returns false instead of throwing when the output doesn't exist yet,
  // so a new image file goes ahead.
  if (fs::equivalent(fs::path(vtf), fs::path(out), ec))
    return {false, "can't write image file " + out + ": it is the texture itself"};
  // Runs only after decoding succeeded and the same-file check passed, so a failed export leaves
  // no partial image behind.
  if (!writeFileReplacing(out, {{result.file.data(), result.file.size()}}, &fileError))
    return {false, "can't write image file " + out};
  return {};
}

int exportFile(const ExportOptions& options) {
  // runExport calls this only when exactly two files were given and the first isn't a folder, so
  // both indexes exist.
  const std::string& vtf = options.files[0];
  const std::string& out = options.files[1];
  VtfExportRequest request = options.request;
  // -o and --format only steer folder exports. For a single file, the output name's extension
  // picks the kind instead.
  if (!options.outputDir.empty() || !options.format.empty()) {
    usageError("export: -o and --format are for a folder of textures; '" + vtf + "' is not a folder");
    return kExitUsage;
  }
  // The kind comes from the text after the last dot. A slash or backslash after that dot means the
  // dot belongs to a folder, as in "out.png/img", which is refused. "x.TGA" gives Tga.
  const size_t dot = out.rfind('.');
  if (dot == std::string::npos || !kindOf(std::string_view(out).substr(dot + 1), request.kind) ||
      out.find_first_of("/\\", dot) != std::string::npos) {
    usageError("export: the output file must end in .bmp, .tga or .png: '" + out + "'");
    return kExitUsage;
  }
  // Writing every level is done only as BMP. The same rule is applied for folder exports.
  if (request.mips && request.kind != VtfExportKind::Bmp) {
    usageError("export: --mips writes a BMP file, not '" + out + "'");
    return kExitUsage;
  }
  const Outcome outcome = exportOne(vtf, out, request);
  if (outcome.error.empty()) return kExitOk;
  std::fprintf(stderr, "tesk-cli: %s: %s\n", vtf.c_str(), outcome.error.c_str());
  // An index the texture lacks is treated as a command-line mistake, not a failed file.
  return outcome.usage ? kExitUsage : kExitFailed;
}

// Matches ".vtf" in any letter case, on the file name only.
bool isVtfName(const fs::path& path) { return endsWithNoCase(path.filename().string(), ".vtf"); }

// Every texture beneath `dir`, as paths relative to it, sorted; links to
// folders are not followed, so a loop of links can't run on forever.
std::vector<fs::path> texturesBeneath(const fs::path& dir, std::string& why) {
  std::vector<fs::path> found;
  std::error_code ec;
  // Both the constructor and increment use error_code overloads, so an unreadable folder ends the
  // walk and fills `why` instead of throwing. Folders the user may not enter are skipped.
  fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    // The type check has its own error code, so an entry that can't be inspected is skipped
    // without ending the walk. Paths are kept relative to `dir` so they can be joined onto the
    // output folder.
    if (isVtfName(it->path()) && it->is_regular_file(kind)) found.push_back(it->path().lexically_relative(dir));
  }
  if (ec) why = ec.message();
  // Sorting makes the duplicate rule in exportFolder deterministic: the first name in this order
  // wins.
  std::sort(found.begin(), found.end());
  return found;
}

int exportFolder(const ExportOptions& options) {
  const std::string& dirName = options.files[0];
  VtfExportRequest request = options.request;
  // A folder export needs both options. There is no default output folder or format.
  if (options.outputDir.empty() || options.format.empty()) {
    usageError("export: a folder of textures needs -o OUTDIR and --format png|tga|bmp");
    return kExitUsage;
  }
  if (!kindOf(options.format, request.kind)) {
    usageError("export: --format takes png, tga or bmp, not '" + options.format + "'");
    return kExitUsage;
  }
  if (request.mips && request.kind != VtfExportKind::Bmp) {
    usageError("export: --mips writes BMP files, not " + options.format);
    return kExitUsage;
  }
  const fs::path dir = fs::path(dirName);
  const fs::path outDir = fs::path(options.outputDir);
  std::string why;
  const std::vector<fs::path> textures = texturesBeneath(dir, why);
  // If the walk failed partway, nothing is exported, even for the textures already found.
  if (!why.empty()) {
    std::fprintf(stderr, "tesk-cli: %s: can't read the folder: %s\n", dirName.c_str(), why.c_str());
    return kExitFailed;
  }

  // Names that differ only in case (or in the case of .vtf) would make one
  // image: the first in name order is exported, the others reported.
  std::vector<std::string> errors(textures.size());
  std::vector<fs::path> targets(textures.size());
  std::vector<size_t> work;
  std::map<std::string, size_t> byTarget;
  for (size_t i = 0; i < textures.size(); ++i) {
    // The output mirrors the relative path under the output folder, with the format word as its
    // extension. "sub/Rock.vtf" with --format png becomes OUTDIR/sub/Rock.png, and the word keeps
    // its case as typed.
    targets[i] = outDir / textures[i];
    targets[i].replace_extension("." + options.format);
    // The key is the target lowercased in ASCII only. "A/x.vtf" and "a/X.VTF" both map to
    // "out/a/x.png", so the second is marked as a duplicate.
    std::string key = targets[i].generic_string();
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // emplace keeps the first index for a key. Since `textures` is sorted, that is the first name
    // in order.
    const auto [it, fresh] = byTarget.emplace(key, i);
    if (fresh)
      work.push_back(i);
    else
      errors[i] = "makes the same image as " + (dir / textures[it->second]).string() + "; not exported";
  }
  // Threads claim work items by incrementing `next`. Each thread writes errors[i] only for the
  // items it claimed, so only `done` and the progress line need the mutex.
  std::atomic<size_t> next{0};
  std::mutex lock;
  size_t done = 0;
  auto worker = [&] {
    for (size_t n; (n = next.fetch_add(1)) < work.size();) {
      const size_t i = work[n];
      const fs::path source = dir / textures[i];
      const fs::path& target = targets[i];
      std::error_code ec;
      // A failure to create the folder is ignored here. It surfaces as a write error from
      // exportOne for that texture.
      fs::create_directories(target.parent_path(), ec);
      const Outcome outcome = exportOne(source.string(), target.string(), request);
      errors[i] = outcome.error;
      // Holding the lock across the counter and the print keeps progress lines whole and their
      // numbers consecutive.
      std::lock_guard<std::mutex> guard(lock);
      ++done;
      if (!options.quiet)
        std::fprintf(stderr, "[%zu/%zu] %s\n", done, work.size(), textures[i].generic_string().c_str());
    }
  };
  // hardware_concurrency may return 0. The clamp on the next line turns that into 1.
  unsigned jobs = options.jobs ? options.jobs : std::thread::hardware_concurrency();
  // Keeps jobs between 1 and the number of work items, treating no items as 1. For example 16 jobs
  // with 3 items gives 3, and any value with 0 items gives 1.
  jobs = std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(std::max<size_t>(work.size(), 1))));
  std::vector<std::thread> threads;
  // Starts jobs − 1 threads, because the calling thread works too.
  for (unsigned t = 1; t < jobs; ++t) threads.emplace_back(worker);
  worker();
  for (auto& thread : threads) thread.join();

  // Failures follow in the order of the names, however the work was shared.
  size_t failed = 0;
  // Duplicate names carry an error from the planning loop, so they count as failed here too.
  for (size_t i = 0; i < textures.size(); ++i)
    if (!errors[i].empty()) {
      ++failed;
      std::fprintf(stderr, "tesk-cli: %s: %s\n", (dir / textures[i]).string().c_str(), errors[i].c_str());
    }
  if (!options.quiet) {
    // The summary goes to standard output, while errors and progress go to standard error. -q
    // silences both the progress lines and the summary.
    std::printf("exported %zu of %zu texture%s", textures.size() - failed, textures.size(),
                textures.size() == 1 ? "" : "s");
    if (failed) std::printf(", %zu failed", failed);
    std::printf("\n");
  }
  return failed ? kExitFailed : kExitOk;
}

}  // namespace

int runExport(const std::vector<std::string>& args) {
  ExportOptions options;
  if (!parseExport(args, options)) return kExitUsage;
  std::error_code ec;
  const bool folder = !options.files.empty() && fs::is_directory(fs::path(options.files[0]), ec);
  if (folder && options.files.size() == 1) return exportFolder(options);
  if (folder) {
    usageError("export: '" + options.files[0] + "' is a folder: export DIR -o OUTDIR --format png|tga|bmp");
    return kExitUsage;
  }
  if (options.files.size() != 2) {
    usageError(options.files.size() == 1 && !options.outputDir.empty()
                   ? "export: '" + options.files[0] + "' is not a folder"
                   : "export needs a VTF file and an output file");
    return kExitUsage;
  }
  return exportFile(options);
}

}  // namespace tesk::cli
