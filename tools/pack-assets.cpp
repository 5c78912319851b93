// Build-time packer: turns files into C++ constants that the program references in place.
//
//   pack-assets assets [--declared-in <header>] --function <ns::name> [--csp-script <file>]...
//               <folder> <output.cpp>
//     Every file below <folder> becomes one Brotli stream, keyed by its path with a leading "/"
//     and "/" between folders, sorted by key; <ns::name>() returns the fw::assets::AssetTable.
//     Each --csp-script adds the SHA-256 source of that script to the table's global hashes.
//
//   pack-assets pixels [--declared-in <header>] --function <ns::name> --size <W>x<H>
//               <file.rgba> <output.cpp>
//     Raw 8-bit RGBA pixels, rows top to bottom; <ns::name>() returns a fw::app::RawIcon.
//
// The generated source includes <header>, which should declare the function.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <brotli/encode.h>
#include <openssl/evp.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Options {
  std::string mode;
  std::string declared_in;
  std::string function;
  std::vector<std::string> csp_scripts;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::string> positional;
};

[[noreturn]] void die(std::string_view message) {
  std::cerr << "pack-assets: " << message << '\n';
  std::exit(1);
}

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    die("cannot read " + path.string());
  }
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_size(std::string_view text) {
  unsigned width = 0;
  unsigned height = 0;
  char tail = 0;
  if (std::sscanf(std::string(text).c_str(), "%ux%u%c", &width, &height, &tail) != 2 ||
      width == 0 || height == 0) {
    return std::nullopt;
  }
  return std::pair{width, height};
}

Options parse_options(int argc, char** argv) {
  if (argc < 2) {
    die("usage: pack-assets assets|pixels [options] <input> <output.cpp>");
  }
  Options options;
  options.mode = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        die(std::string(arg) + " needs a value");
      }
      return argv[++i];
    };
    if (arg == "--declared-in") {
      options.declared_in = value();
    } else if (arg == "--function") {
      options.function = value();
    } else if (arg == "--csp-script") {
      options.csp_scripts.push_back(value());
    } else if (arg == "--size") {
      auto size = parse_size(value());
      if (!size) {
        die("--size wants <width>x<height>");
      }
      std::tie(options.width, options.height) = *size;
    } else if (arg.starts_with("--")) {
      die("unknown option " + std::string(arg));
    } else {
      options.positional.emplace_back(arg);
    }
  }
  if (options.function.find("::") == std::string::npos || options.positional.size() != 2) {
    die("needs a namespaced --function, an input and an output");
  }
  return options;
}

Bytes brotli_compress(const Bytes& data) {
  Bytes out(BrotliEncoderMaxCompressedSize(data.size()));
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                             data.size(), data.data(), &size, out.data())) {
    die("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

// "'sha256-<standard padded Base64 of the digest>'", as a content security policy names it.
std::string sha256_source(const Bytes& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  if (!EVP_Digest(data.data(), data.size(), digest, &digest_size, EVP_sha256(), nullptr)) {
    die("SHA-256 failed");
  }
  std::string base64(4 * ((digest_size + 2) / 3) + 1, '\0');
  base64.resize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest,
                                static_cast<int>(digest_size)));
  return "'sha256-" + base64 + "'";
}

// Keys with a leading "/" and "/" between folders, in byte order.
std::vector<std::pair<std::string, fs::path>> collect_files(const fs::path& folder) {
  std::vector<std::pair<std::string, fs::path>> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file()) {
      files.emplace_back("/" + it->path().lexically_relative(folder).generic_string(), it->path());
    }
  }
  if (error) {
    die("cannot list " + folder.string() + ": " + error.message());
  }
  std::ranges::sort(files);
  return files;
}

std::string cpp_string_literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);  // three digits end the escape
      out += escaped;
    }
  }
  return out + "\"";
}

// Defines `name` as the bytes plus the terminating zero of the string literal that holds them;
// a literal compiles far faster than a list of numbers. Refer to it as {name, size}.
void write_byte_array(std::ostream& out, std::string_view name, const Bytes& data) {
  out << "constexpr std::uint8_t " << name << "[" << data.size() << " + 1] =";
  constexpr std::size_t per_line = 64;
  for (std::size_t at = 0; at < data.size() || at == 0; at += per_line) {
    std::string_view chunk(reinterpret_cast<const char*>(data.data()) + at,
                           std::min(per_line, data.size() - at));
    out << "\n    " << cpp_string_literal(chunk);
  }
  out << ";\n\n";
}

std::string byte_span(std::string_view name, const Bytes& data) {
  return "{" + std::string(name) + ", " + std::to_string(data.size()) + "}";
}

// Writes the generated source around `body`, which defines the constants in an unnamed
// namespace; `definition` is the function's definition without its namespace.
void write_source(const Options& options, const std::string& includes, const std::string& body,
                  const std::string& definition) {
  std::size_t split = options.function.rfind("::");
  std::ostringstream out;
  out << "// Generated by pack-assets. Do not edit.\n\n";
  if (!options.declared_in.empty()) {
    out << "#include \"" << options.declared_in << "\"\n\n";
  }
  out << "#include <cstdint>\n\n"
      << includes << "\nnamespace {\n\n"
      << body << "}  // namespace\n\n"
      << "namespace " << options.function.substr(0, split) << " {\n\n"
      << definition << "\n}  // namespace " << options.function.substr(0, split) << '\n';
  std::ofstream file(options.positional[1], std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file.flush()) {
    die("cannot write " + options.positional[1]);
  }
}

std::string function_name(const Options& options) {
  return options.function.substr(options.function.rfind("::") + 2);
}

void pack_assets(const Options& options) {
  auto files = collect_files(options.positional[0]);
  std::ostringstream body;
  std::ostringstream entries;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string name = "stream_" + std::to_string(i);
    Bytes stream = brotli_compress(read_file(files[i].second));
    write_byte_array(body, name, stream);
    entries << "    {" << cpp_string_literal(files[i].first) << ", " << byte_span(name, stream)
            << "},\n";
  }
  if (!files.empty()) {
    body << "constexpr fw::assets::StoredAsset entries[] = {\n" << entries.str() << "};\n\n";
  }
  if (!options.csp_scripts.empty()) {
    body << "constexpr fw::assets::CspHash global_csp[] = {\n";
    for (const auto& script : options.csp_scripts) {
      body << "    {fw::assets::CspHash::Kind::Script, "
           << cpp_string_literal(sha256_source(read_file(script))) << "},\n";
    }
    body << "};\n\n";
  }
  write_source(options, "#include \"framework/assets/asset_table.h\"\n", body.str(),
               "fw::assets::AssetTable " + function_name(options) + "() {\n  return {" +
                   (files.empty() ? "{}" : "entries") + ", " +
                   (options.csp_scripts.empty() ? "{}" : "global_csp") + ", {}};\n}\n");
}

void pack_pixels(const Options& options) {
  if (options.width == 0) {
    die("pixels needs --size <width>x<height>");
  }
  Bytes pixels = read_file(options.positional[0]);
  if (pixels.size() != std::size_t{4} * options.width * options.height) {
    die(options.positional[0] + " holds " + std::to_string(pixels.size()) +
        " bytes, not width x height x 4");
  }
  std::ostringstream body;
  write_byte_array(body, "pixels", pixels);
  write_source(options, "#include \"framework/app/config.h\"\n", body.str(),
               "fw::app::RawIcon " + function_name(options) + "() {\n  return {pixels, " +
                   std::to_string(options.width) + ", " + std::to_string(options.height) +
                   "};\n}\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse_options(argc, argv);
  if (options.mode == "assets") {
    pack_assets(options);
  } else if (options.mode == "pixels") {
    pack_pixels(options);
  } else {
    die("unknown mode " + options.mode);
  }
  return 0;
}
