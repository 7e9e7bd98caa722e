// Stand-in for macOS sips, for one operation: scaling an image down so that its longer
// side is at most N pixels, keeping its aspect ratio and its file format. Images
// already within N are copied unchanged in size.
//
//   sips -Z N IN [--out OUT]
//
// Without --out, IN is replaced; OUT may be a folder. The result is written to a
// temporary file beside it and renamed into place. On success the input and output paths
// are printed as sips does; on failure the exit status is 1 and standard error says why.
//
// PNG, what the application's screen captures are, is decoded, averaged down and
// encoded here; other formats are left to ImageMagick (identify and convert).
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "box_downscale.h"
#include "platform/posix/posix_process_runner.h"
#include "png_file.h"
#include "program_search.h"
#include "sibling_file.h"
#include "util/decimal.h"

namespace {

using sentrel::Result;
using sentrel::Status;
using namespace sentrel::screen_image;

struct Request {
  std::string max_text;
  std::uint64_t max = 0;
  std::string in;
  std::string out;
};

std::optional<Request> parse(int argc, char** argv) {
  Request request;
  std::optional<std::string> max;
  std::optional<std::string> out;
  std::optional<std::string> in;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-Z" || arg == "--resampleHeightWidthMax" || arg == "-o" || arg == "--out") {
      if (i + 1 >= argc) return std::nullopt;
      (arg == "-Z" || arg == "--resampleHeightWidthMax" ? max : out) = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return std::nullopt;
    } else {
      if (in) return std::nullopt;
      in = arg;
    }
  }
  if (!max || max->empty() || !in || in->empty() || (*max)[0] == '0') return std::nullopt;
  const auto value = sentrel::util::parse_decimal(*max);
  if (!value) return std::nullopt;
  request.max_text = *max;
  request.max = *value;
  request.in = *in;
  request.out = out.value_or("");
  return request;
}

int usage() {
  std::fputs("usage: sips -Z pixels image [--out file-or-folder]\n", stderr);
  return 1;
}

int fail_with(const std::string& why) {
  std::fprintf(stderr, "Error: %s\n", why.c_str());
  return 1;
}

bool is_kind(const std::string& path, mode_t kind) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && (status.st_mode & S_IFMT) == kind;
}

std::string base_name(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Status copy_bytes(const std::string& from, std::FILE* to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return sentrel::fail("cannot read image: " + from);
  char buffer[65536];
  std::size_t count = 0;
  bool copied = true;
  while (copied && (count = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    copied = std::fwrite(buffer, 1, count, to) == count;
  }
  copied = copied && std::ferror(in) == 0;
  std::fclose(in);
  if (!copied) return sentrel::fail("cannot copy " + from);
  return sentrel::ok();
}

// A PNG within the size is copied as it is; a larger one is averaged down.
Status scale_png(const Request& request, SiblingFile& file) {
  // As ImageMagick's identify judged it before: a picture that cannot be decoded, even
  // in part, cannot be read.
  const auto pixels = read_png(request.in);
  if (!pixels) return sentrel::fail("cannot read image: " + request.in);
  const Size size{pixels->width, pixels->height};
  const Size fitted = fitted_size(size, request.max);
  if (fitted == size) return copy_bytes(request.in, file.stream());
  return write_png(file.stream(), box_downscale(*pixels, fitted));
}

Status scale_with_image_magick(const Request& request, const std::string& convert,
                               SiblingFile& file) {
  sentrel::platform::PosixProcessRunner processes;
  const auto identified = processes.run("identify", {"-format", "%m\n", request.in});
  const std::string format =
      identified ? identified->out.substr(0, identified->out.find('\n')) : std::string();
  if (format.empty()) return sentrel::fail("cannot read image: " + request.in);
  // "[0]": the first frame only; ">": only shrink, never enlarge.
  const auto converted = processes.run(
      convert, {request.in + "[0]", "-resize", request.max_text + "x" + request.max_text + ">",
                format + ":" + file.path()});
  if (!converted || !converted->succeeded()) {
    std::string errors = converted ? converted->err : "cannot start " + convert;
    while (!errors.empty() && errors.back() == '\n') errors.pop_back();
    return sentrel::fail("cannot scale " + request.in + ": " + errors);
  }
  return sentrel::ok();
}

}  // namespace

int main(int argc, char** argv) {
  auto request = parse(argc, argv);
  if (!request) return usage();
  if (!is_kind(request->in, S_IFREG)) return fail_with("file not found: " + request->in);
  if (request->out.empty()) request->out = request->in;
  if (is_kind(request->out, S_IFDIR)) request->out += "/" + base_name(request->in);

  const bool png = has_png_signature(request->in);
  const auto convert = png ? std::nullopt : find_program("convert");
  if (!png && !convert) return fail_with("ImageMagick is not installed");
  auto file = SiblingFile::create(request->out, ".sips");
  if (!file) return fail_with("cannot write to " + folder_of(request->out));
  const Status scaled =
      png ? scale_png(*request, *file) : scale_with_image_magick(*request, *convert, *file);
  if (!scaled) return fail_with(scaled.error());
  if (!file->commit()) return fail_with("cannot write " + request->out);
  std::printf("%s\n  %s\n", request->in.c_str(), request->out.c_str());
  return 0;
}
