// tesk-cli convert: images to VTF textures, on all cores, as the desktop
// program converts dropped images. tesk-cli alpha: an image's brightness as
// a texture's alpha channel.
#include <atomic>
#include <filesystem>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "codec/convert.h"
#include "codec/vtf_read.h"
#include "imagefiles/read_image.h"
#include "platform/paths.h"
#include "shell/conversion_rules.h"

#ifdef _WIN32
#include <io.h>
// Maps the POSIX names to the Windows ones, so the terminal check in runConvert compiles on both
// platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace tesk::cli {
namespace {

// The command line of convert. It holds the core's own ConvertOptions as `encoding`, which each
// image copies with its thread count set. scaleWidth and scaleHeight are only read when scale is
// Fixed. A jobs value of 0 means one job per hardware thread.
struct ConvertOptions {
  std::vector<std::string> images;
  std::string outputDir = ".";
  bool normal = false;
  tesk::ConvertOptions encoding;
  enum class Scale { None, Fixed, Nearest } scale = Scale::None;
  int32_t scaleWidth = 0, scaleHeight = 0;
  unsigned jobs = 0;
  bool quiet = false;
};

// Three fields must match: width, separator and height. A fourth match means trailing text, so
// "512x256" passes and "512x256px" fails. The sides must then pass isAcceptedTextureSide.
bool parseSize(const std::string& text, int32_t& width, int32_t& height) {
  unsigned w = 0, h = 0;
  char x = 0, extra = 0;
  if (std::sscanf(text.c_str(), "%u%c%u%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return false;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return isAcceptedTextureSide(width) && isAcceptedTextureSide(height);
}

// The value of one of the encoding choices; false after a usage error that
// lists what the option takes.
bool parseEncodingChoice(const std::string& option, const std::string& value, tesk::ConvertOptions& encoding) {
  // Each row ties an option and one of its values to a function that sets one field of the
  // encoding options.
  struct Choice {
    const char* option;
    const char* name;
    void (*apply)(tesk::ConvertOptions&);
  };
  static const Choice kChoices[] = {
      {"--quality", "fast", [](tesk::ConvertOptions& o) { o.quality = EncoderQuality::Fast; }},
      {"--quality", "high", [](tesk::ConvertOptions& o) { o.quality = EncoderQuality::High; }},
      {"--format", "auto", [](tesk::ConvertOptions& o) { o.format = TextureFormat::Auto; }},
      {"--format", "dxt1", [](tesk::ConvertOptions& o) { o.format = TextureFormat::DXT1; }},
      {"--format", "dxt5", [](tesk::ConvertOptions& o) { o.format = TextureFormat::DXT5; }},
      {"--format", "bgr888", [](tesk::ConvertOptions& o) { o.format = TextureFormat::BGR888; }},
      {"--format", "bgra8888", [](tesk::ConvertOptions& o) { o.format = TextureFormat::BGRA8888; }},
      {"--format", "i8", [](tesk::ConvertOptions& o) { o.format = TextureFormat::I8; }},
      {"--format", "ia88", [](tesk::ConvertOptions& o) { o.format = TextureFormat::IA88; }},
      {"--normal-format", "dxt1", [](tesk::ConvertOptions& o) { o.normalFormat = TextureFormat::DXT1; }},
      {"--normal-format", "dxt5", [](tesk::ConvertOptions& o) { o.normalFormat = TextureFormat::DXT5; }},
      {"--normal-format", "bgr888", [](tesk::ConvertOptions& o) { o.normalFormat = TextureFormat::BGR888; }},
      {"--normal-source", "height", [](tesk::ConvertOptions& o) { o.normalSource = NormalSource::Height; }},
      {"--normal-source", "normal", [](tesk::ConvertOptions& o) { o.normalSource = NormalSource::Normal; }},
      {"--mip-filter", "box", [](tesk::ConvertOptions& o) { o.mipFilter = MipFilter::Box; }},
      {"--mip-filter", "kaiser", [](tesk::ConvertOptions& o) { o.mipFilter = MipFilter::Kaiser; }},
      {"--mip-filter", "lanczos", [](tesk::ConvertOptions& o) { o.mipFilter = MipFilter::Lanczos; }},
  };
  // The values this option takes, joined by '|', are gathered only for the usage error. For
  // example, "--quality slow" reports "fast|high".
  std::string names;
  for (const Choice& choice : kChoices) {
    if (option != choice.option) continue;
    if (value == choice.name) {
      choice.apply(encoding);
      return true;
    }
    names += names.empty() ? "" : "|";
    names += choice.name;
  }
  usageError("convert: " + option + " takes " + names + ": '" + value + "'");
  return false;
}

// Parses the options; returns false after reporting a usage error.
bool parseConvert(const std::vector<std::string>& args, ConvertOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as this option's value and advances i past it, so the loop does not
    // read it again as an image. It returns null after a usage error when the option is the last
    // argument.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size()) {
        usageError(std::string("convert: ") + arg + " needs " + what);
        return nullptr;
      }
      return &args[++i];
    };
    if (arg == "-o") {
      const std::string* dir = value("a folder");
      if (!dir) return false;
      options.outputDir = *dir;
    } else if (arg == "--normal") {
      options.normal = true;
    } else if (arg == "-q") {
      options.quiet = true;
    } else if (arg == "--scale") {
      const std::string* size = value("WxH or 'nearest'");
      if (!size) return false;
      if (*size == "nearest") {
        options.scale = ConvertOptions::Scale::Nearest;
      } else if (parseSize(*size, options.scaleWidth, options.scaleHeight)) {
        options.scale = ConvertOptions::Scale::Fixed;
      } else {
        usageError("convert: --scale takes WxH with powers of two from 4 to 2048, or 'nearest': '" + *size + "'");
        return false;
      }
    } else if (arg == "--quality" || arg == "--format" || arg == "--normal-format" || arg == "--normal-source" ||
               arg == "--mip-filter") {
      const std::string* choice = value("a choice");
      if (!choice) return false;
      if (!parseEncodingChoice(arg, *choice, options.encoding)) return false;
    } else if (arg == "--flip-green") {
      options.encoding.flipGreen = true;
    } else if (arg == "--linear-mips") {
      options.encoding.linearMips = true;
    } else if (arg == "-j" || (arg.size() > 2 && arg.compare(0, 2, "-j") == 0)) {
      // For "-j4" the count is the rest of the argument. For a bare "-j" it is the next argument.
      const std::string attached = arg.substr(2);  // -j4 as well as -j 4
      const std::string* count = attached.empty() ? value("a number of jobs") : &attached;
      if (!count) return false;
      unsigned jobs = 0;
      char extra = 0;
      // A count with trailing characters makes sscanf match twice, so "4x" is refused, as is 0.
      if (std::sscanf(count->c_str(), "%u%c", &jobs, &extra) != 1 || jobs == 0) {
        usageError("convert: -j takes a positive number: '" + *count + "'");
        return false;
      }
      options.jobs = jobs;
    } else if (arg.size() > 1 && arg[0] == '-') {
      usageError("convert: unknown option '" + arg + "'");
      return false;
    } else {
      options.images.push_back(arg);
    }
  }
  if (options.images.empty()) {
    usageError("convert needs at least one image");
    return false;
  }
  return true;
}

struct Outcome {
  bool ok = false;
  std::string message;  // why it failed
};

// The output folder, made with its parents when it is missing. False after
// saying why it can't be used.
bool prepareOutputDir(const std::string& dir) {
  namespace fs = std::filesystem;
  // The error_code overloads report failures instead of throwing. A path that exists but is no
  // directory is refused rather than replaced.
  std::error_code error;
  if (fs::is_directory(fs::path(dir), error)) return true;
  if (fs::exists(fs::path(dir), error)) {
    std::fprintf(stderr, "tesk-cli: %s: not a folder\n", dir.c_str());
    return false;
  }
  fs::create_directories(fs::path(dir), error);
  if (error) {
    std::fprintf(stderr, "tesk-cli: %s: can't make the folder: %s\n", dir.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

// The first convertBmp call does not scale. When it refuses the size, width and height hold the
// image's own sides, and a --scale option allows a second call with the chosen sides and the
// scaling flag set. Nearest takes each side on its own through scaleDialogExponent. If the retry
// is refused too, the message shows the sides from that attempt. A result code not handled below
// is reported as "ERROR n".
Outcome convertOne(const ConvertOptions& options, const std::string& image, int threads) {
  const std::string texture = textureNameForImage(image);
  // An image becomes a normal map when --normal is given or when its texture name is recognised as
  // a normal map's name.
  const int normal = options.normal || isNormalMapName(texture) ? 1 : 0;
  int32_t width = 0, height = 0;
  std::string why;
  tesk::ConvertOptions encoding = options.encoding;
  encoding.threads = threads;
  int result = convertBmp(image, options.outputDir, width, height, 0, normal, encoding, &why);
  if (result == kConvertSizeRefused && options.scale != ConvertOptions::Scale::None) {
    const int32_t actualWidth = width, actualHeight = height;
    if (options.scale == ConvertOptions::Scale::Fixed) {
      width = options.scaleWidth;
      height = options.scaleHeight;
    } else {
      width = 1 << scaleDialogExponent(actualWidth);
      height = 1 << scaleDialogExponent(actualHeight);
    }
    result = convertBmp(image, options.outputDir, width, height, 1, normal, encoding, &why);
  }
  switch (result) {
    case kConvertWritten:
      return {true, ""};
    case kConvertSizeRefused:
      return {false, "size " + std::to_string(width) + "x" + std::to_string(height) +
                         " is not a power of two from 4 to 2048 (use --scale WxH or --scale nearest)"};
    case kConvertUnreadable:
      return {false, "can't read image: " + why};
    case kConvertWriteFailed:
      return {false, "can't write " + joinPath(options.outputDir, texture) + ": " + why};
  }
  return {false, "ERROR " + std::to_string(result)};
}

}  // namespace

int runConvert(const std::vector<std::string>& args) {
  ConvertOptions options;
  if (!parseConvert(args, options)) return kExitUsage;
  if (!prepareOutputDir(options.outputDir)) return kExitFailed;

  // Two images that make the same texture would race for one file: the
  // first one named wins and the others are reported.
  std::vector<Outcome> outcomes(options.images.size());
  std::vector<size_t> work;
  std::map<std::string, size_t> byTexture;
  // The key is the texture name with ASCII capitals lowered, so two names that differ only in
  // letter case count as one texture.
  for (size_t i = 0; i < options.images.size(); ++i) {
    std::string key = textureNameForImage(options.images[i]);
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // emplace keeps the first index for a key. A later image with the same key gets a failed
    // outcome at once and is never queued.
    const auto [it, fresh] = byTexture.emplace(key, i);
    if (fresh)
      work.push_back(i);
    else
      outcomes[i] = {false, "makes the same texture as " + options.images[it->second] + "; not converted"};
  }

  // hardware_concurrency may return 0, so at least one job always runs.
  unsigned jobs = options.jobs ? options.jobs : std::thread::hardware_concurrency();
  if (jobs == 0) jobs = 1;
  // Fewer images than jobs: the spare cores share each image's blocks.
  const int threadsPerImage = work.size() && jobs > work.size() ? static_cast<int>(jobs / work.size()) : 1;
  if (jobs > work.size()) jobs = static_cast<unsigned>(work.size() ? work.size() : 1);

  const bool terminal = isatty(fileno(stderr)) != 0;
  // Workers claim queue positions from `next`, so each image is converted exactly once. Each
  // outcome slot has a single writer, so only the counter and the progress line need the lock.
  std::atomic<size_t> next{0};
  std::mutex progressLock;
  size_t done = 0;
  auto worker = [&] {
    for (size_t n; (n = next.fetch_add(1)) < work.size();) {
      const size_t i = work[n];
      outcomes[i] = convertOne(options, options.images[i], threadsPerImage);
      std::lock_guard<std::mutex> lock(progressLock);
      ++done;
      // The progress line rewrites itself with a carriage return and an erase-line sequence. It is
      // only drawn when standard error is a terminal, so redirected logs hold just the final
      // report.
      if (terminal)
        std::fprintf(stderr, "\r\033[Kconverting: %zu of %zu  %s", done, work.size(), options.images[i].c_str());
    }
  };
  std::vector<std::thread> threads;
  // The calling thread is a worker too, so only jobs - 1 threads are started. They are joined
  // before the outcomes are read.
  for (unsigned t = 1; t < jobs; ++t) threads.emplace_back(worker);
  worker();
  for (auto& thread : threads) thread.join();
  if (terminal) std::fprintf(stderr, "\r\033[K");

  // Failures are reported in the order the images were named, duplicates included, after all work
  // is done.
  size_t failed = 0;
  for (size_t i = 0; i < outcomes.size(); ++i)
    if (!outcomes[i].ok) {
      ++failed;
      std::fprintf(stderr, "tesk-cli: %s: %s\n", options.images[i].c_str(), outcomes[i].message.c_str());
    }
  if (!options.quiet) {
    std::printf("converted %zu of %zu image%s", outcomes.size() - failed, outcomes.size(),
                outcomes.size() == 1 ? "" : "s");
    if (failed) std::printf(", %zu failed", failed);
    std::printf("\n");
  }
  return failed ? kExitFailed : kExitOk;
}

// The texture is read first, for its sides. The image's brightness is then sampled at those sides
// and written back as alpha. The reporter's file switches to the image when the image is the one
// that fails.
int runAlpha(const std::vector<std::string>& options) {
  std::vector<std::string> args;
  bool quiet = false;
  EncoderQuality quality = EncoderQuality::Fast;
  for (size_t i = 0; i < options.size(); ++i) {
    const std::string& arg = options[i];
    if (arg == "-q") {
      quiet = true;
    } else if (arg == "--quality") {
      // A missing value reads as "", which fails the check below and yields a usage error.
      const std::string value = i + 1 < options.size() ? options[++i] : "";
      if (value != "fast" && value != "high") {
        usageError("alpha: --quality takes fast|high: '" + value + "'");
        return kExitUsage;
      }
      quality = value == "high" ? EncoderQuality::High : EncoderQuality::Fast;
    } else {
      args.push_back(arg);
    }
  }
  // Exactly two non-option arguments are needed, the texture first and then the image.
  if (args.size() != 2 || args[0].empty() || args[0][0] == '-' || args[1].empty() || args[1][0] == '-') {
    usageError("alpha needs a VTF texture and an image");
    return kExitUsage;
  }
  const std::string& texture = args[0];
  const std::string& image = args[1];
  FileReporter reporter;
  reporter.begin(texture);
  VtfError textureError;
  const auto preview = loadVTFpreview(texture, &textureError);
  if (!preview) {
    reporter.error("can't add alpha: " + describeVtfError(textureError));
    return kExitFailed;
  }
  std::string why;
  const auto plane = alphaFromImage(image, preview->width, preview->height, &why);
  if (!plane) {
    reporter.begin(image);
    reporter.error("can't read image: " + why);
    return kExitFailed;
  }
  const int result = addAlphaVTF(texture, preview->width, preview->height, plane->data(), quality);
  if (result != 0) {
    // Messages the core collected during addAlphaVTF are printed if there are any. Otherwise the
    // size rule is named as the cause.
    if (!reporter.flush()) reporter.error("sides are not powers of two from 4 to 2048");
    return kExitFailed;
  }
  if (!quiet) std::printf("%s: alpha channel from %s (now DXT5)\n", texture.c_str(), image.c_str());
  return kExitOk;
}

}  // namespace tesk::cli
