// A stand-in for libFuzzer's driver when the project is built with g++:
// replays the files named on the command line, or runs a bounded campaign of
// seeded inputs (-runs=N, default 1000) so every target is smoke-run. Given a
// corpus folder, the inputs are mutations of its files (byte flips, inserts,
// deletions, splices); without one they are random bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  long runs = 1000;
  std::vector<const char*> files;
  std::vector<std::vector<uint8_t>> corpus;
  auto read = [](const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-runs=", 6) == 0) {
      runs = std::strtol(argv[i] + 6, nullptr, 10);
    } else if (argv[i][0] != '-' && std::filesystem::is_directory(argv[i])) {
      for (const auto& e : std::filesystem::directory_iterator(argv[i]))
        if (e.is_regular_file()) corpus.push_back(read(e.path()));
    } else if (argv[i][0] != '-') {
      files.push_back(argv[i]);
    }
  }
  if (!files.empty()) {
    for (const char* f : files) {
      auto bytes = read(f);
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    return 0;
  }
  std::mt19937 rng(12345);
  std::vector<uint8_t> buf;
  for (auto& seed : corpus) LLVMFuzzerTestOneInput(seed.data(), seed.size());
  for (long r = 0; r < runs; ++r) {
    if (corpus.empty()) {
      buf.resize(rng() % 4096);
      for (auto& b : buf) b = static_cast<uint8_t>(rng());
    } else {
      buf = corpus[rng() % corpus.size()];
      const int edits = 1 + static_cast<int>(rng() % 8);
      for (int e = 0; e < edits; ++e) {
        const size_t at = buf.empty() ? 0 : rng() % buf.size();
        switch (rng() % 4) {
          case 0:
            if (!buf.empty()) buf[at] = static_cast<uint8_t>(rng());
            break;
          case 1: {
            // Bytes that shape JSON; the modulo keeps the pick inside the literal (not its NUL).
            static constexpr char kSyntax[] = " {}[]\",:0-9.e\\";
            buf.insert(buf.begin() + static_cast<long>(at),
                       static_cast<uint8_t>(kSyntax[rng() % (sizeof kSyntax - 1)]));
            break;
          }
          case 2:
            if (!buf.empty()) buf.erase(buf.begin() + static_cast<long>(at));
            break;
          default: {
            const auto& other = corpus[rng() % corpus.size()];
            if (other.empty()) break;
            const size_t from = rng() % other.size();
            const size_t len = std::min<size_t>(other.size() - from, 1 + rng() % 64);
            buf.insert(buf.begin() + static_cast<long>(at), other.begin() + static_cast<long>(from),
                       other.begin() + static_cast<long>(from + len));
          }
        }
      }
    }
    LLVMFuzzerTestOneInput(buf.data(), buf.size());
  }
  std::printf("fuzz driver: %ld random inputs, no crash\n", runs);
  return 0;
}
