// Build-time tool: reads the pages' build folder, compresses every file with Brotli and
// writes a C++ source holding the asset table, plus the CSP hashes of the stop overlay
// page's inline scripts.
//
//   embed_assets <input dir> <output .cpp>
//
// An absent or empty input folder gives an empty table: the back end still builds
// before the pages exist.
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string mime_type_for(const fs::path& path) {
  static const std::map<std::string, std::string> kTypes = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain; charset=utf-8"},
      {".map", "application/json"},
  };
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto it = kTypes.find(extension);
  return it == kTypes.end() ? "application/octet-stream" : it->second;
}

std::string brotli(const std::string& bytes) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;
  std::string out(size, '\0');
  if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                            bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            &size, reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_TRUE) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string sha256_base64(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  unsigned char encoded[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The texts of the inline <script> elements (those without a src attribute): what a
// CSP hash source covers is exactly the text between the tags.
std::vector<std::string> inline_scripts(const std::string& html) {
  std::vector<std::string> scripts;
  const std::string lowered = lower(html);
  std::size_t at = 0;
  while ((at = lowered.find("<script", at)) != std::string::npos) {
    const std::size_t tag_end = lowered.find('>', at);
    if (tag_end == std::string::npos) break;
    const std::string tag = lowered.substr(at, tag_end - at);
    const std::size_t close = lowered.find("</script", tag_end + 1);
    if (close == std::string::npos) break;
    const bool external = tag.find(" src=") != std::string::npos ||
                          tag.find("\tsrc=") != std::string::npos ||
                          tag.find("\nsrc=") != std::string::npos;
    if (!external) scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
    at = close + 1;
  }
  return scripts;
}

std::string cpp_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

struct Entry {
  std::string path;
  std::string mime;
  std::string compressed;
  std::size_t original_size;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_assets <input dir> <output.cpp>\n";
    return 2;
  }
  const fs::path input = argv[1];
  const fs::path output = argv[2];

  std::vector<Entry> entries;
  std::vector<std::string> hashes;
  try {
    std::error_code error;
    if (fs::is_directory(input, error)) {
      std::vector<fs::path> files;
      for (const auto& item : fs::recursive_directory_iterator(input)) {
        if (item.is_regular_file()) files.push_back(item.path());
      }
      std::sort(files.begin(), files.end());
      for (const auto& file : files) {
        const std::string bytes = read_all(file);
        std::string path(1, '/');
        path += fs::relative(file, input).generic_string();
        entries.push_back({path, mime_type_for(file), brotli(bytes), bytes.size()});
        if (path == "/overlay.html") {
          for (const auto& script : inline_scripts(bytes)) {
            hashes.push_back("'sha256-" + sha256_base64(script) + "'");
          }
        }
      }
    }
  } catch (const std::exception& failure) {
    std::cerr << "embed_assets: " << failure.what() << "\n";
    return 1;
  }

  std::ostringstream out;
  out << "// Generated by embed_assets from " << input.generic_string() << "; do not edit.\n"
      << "#include \"platform/linux/embedded_assets.h\"\n\n"
      << "namespace sentrel::desktop {\nnamespace {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out << "const unsigned char kData" << i << "[] = {";
    for (std::size_t j = 0; j < entries[i].compressed.size(); ++j) {
      if (j % 24 == 0) out << "\n";
      out << static_cast<unsigned>(static_cast<unsigned char>(entries[i].compressed[j])) << ",";
    }
    out << "};\n";
  }
  if (!entries.empty()) {
    out << "const EmbeddedAsset kAssets[] = {\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      out << "    {" << cpp_string(entries[i].path) << ", " << cpp_string(entries[i].mime)
          << ", kData" << i << ", sizeof(kData" << i << "), " << entries[i].original_size << "},\n";
    }
    out << "};\n";
  }
  if (!hashes.empty()) {
    out << "const std::string_view kHashes[] = {\n";
    for (const auto& hash : hashes) out << "    " << cpp_string(hash) << ",\n";
    out << "};\n";
  }
  out << "}  // namespace\n\n"
      << "std::span<const EmbeddedAsset> embedded_assets() { return "
      << (entries.empty() ? "{}" : "kAssets") << "; }\n"
      << "std::span<const std::string_view> inline_script_hashes() { return "
      << (hashes.empty() ? "{}" : "kHashes") << "; }\n"
      << "\n}  // namespace sentrel::desktop\n";

  // Rewrite only on change so that an unchanged page build recompiles nothing.
  const std::string text = out.str();
  std::error_code error;
  if (fs::exists(output, error) && read_all(output) == text) return 0;
  fs::create_directories(output.parent_path(), error);
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file) {
    std::cerr << "embed_assets: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
