// Seeded mutation driver for a fuzz target (LLVMFuzzerTestOneInput), so every
// build runs the targets, not only a clang one with libFuzzer:
//
//   fuzz_NAME [--runs N] [--seed S] [--max-len BYTES] [--dump I FILE] PATH...
//
// PATH is a seed file or a directory of them. Every seed runs once as it is,
// then N inputs, each a seed with a few mutations; input I depends only on
// the seeds and S, so a crash report names I and --dump I writes it out.
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// Pieces of JSON and of the wire that random bytes seldom make.
constexpr std::array<std::string_view, 36> kTokens{
    "[", "]", "{", "}", "\"", ",", ":", "\\", "\\u", "\\ud83d", "\\ude00", "\\ud83d\\ude00",
    "\\u0000", "null", "true", "false", "0", "-1", "0.5", "-0", "1e300", "9e18",
    "2147483648", "-2147483649", "9223372036854775808", "3.9", "\"\"", "[]", "{}",
    "\"M-1\"", "\"jugadores\"", "\"cartas\"", "42", "40", "\xEF\xBF\xBD", "\xED\xA0\xBD"};

class Mutator {
 public:
  Mutator(const std::vector<Bytes>& seeds, std::uint64_t seed, std::size_t maxLen)
      : seeds_(seeds), maxLen_(maxLen), rng_(seed) {}

  Bytes next() {
    Bytes b = seeds_[pick(seeds_.size())];
    const std::size_t steps = 1 + pick(5);
    for (std::size_t s = 0; s < steps; ++s) mutate(b);
    if (b.size() > maxLen_) b.resize(maxLen_);
    return b;
  }

 private:
  std::size_t pick(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }

  void mutate(Bytes& b) {
    const std::size_t at = pick(b.size() + 1);
    switch (pick(10)) {
      case 0:  // flip a bit
        if (!b.empty()) b[pick(b.size())] ^= static_cast<char>(1u << pick(8));
        break;
      case 1:  // any byte
        if (!b.empty()) b[pick(b.size())] = static_cast<char>(pick(256));
        break;
      case 2:  // insert bytes
        b.insert(at, 1 + pick(4), static_cast<char>(pick(256)));
        break;
      case 3:  // erase a range
        if (!b.empty()) b.erase(pick(b.size()), 1 + pick(std::min<std::size_t>(b.size(), 64)));
        break;
      case 4: {  // copy a range elsewhere
        if (b.empty()) break;
        const std::size_t from = pick(b.size());
        b.insert(at, b.substr(from, 1 + pick(64)));
        break;
      }
      case 5:  // insert a token
        b.insert(at, kTokens[pick(kTokens.size())]);
        break;
      case 6: {  // replace a range with a token
        if (b.empty()) break;
        const std::size_t from = pick(b.size());
        b.replace(from, 1 + pick(8), kTokens[pick(kTokens.size())]);
        break;
      }
      case 7: {  // repeat a short piece many times: deep nesting, long lists
        const std::string_view unit = kTokens[pick(4)];
        const std::size_t times = 1 + pick(pick(2) ? 40 : 2000);
        Bytes run;
        for (std::size_t i = 0; i < times; ++i) run += unit;
        b.insert(at, run);
        break;
      }
      case 8: {  // splice in a piece of another seed
        const Bytes& other = seeds_[pick(seeds_.size())];
        if (other.empty()) break;
        const std::size_t from = pick(other.size());
        b.insert(at, other.substr(from, 1 + pick(256)));
        break;
      }
      default: {  // swap one number for another
        const std::size_t d = b.find_first_of("0123456789", pick(b.size() + 1));
        if (d == Bytes::npos) break;
        const std::size_t end = b.find_first_not_of("0123456789.eE+-", d);
        b.replace(d, (end == Bytes::npos ? b.size() : end) - d, kTokens[16 + pick(12)]);
        break;
      }
    }
  }

  const std::vector<Bytes>& seeds_;
  std::size_t maxLen_;
  std::mt19937_64 rng_;  // the same sequence on every platform
};

void addSeeds(const fs::path& p, std::vector<Bytes>& out) {
  if (fs::is_directory(p)) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(p))
      if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());  // directory order differs between machines
    for (const auto& f : files) addSeeds(f, out);
    return;
  }
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    std::cerr << "fuzz: cannot read " << p << "\n";
    std::exit(2);
  }
  out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Which input is running, for the crash report.
volatile std::sig_atomic_t gInput = -1;
std::uint64_t gSeed = 0;

void onCrash(int sig) {
  char line[160];
  const int n = std::snprintf(line, sizeof line,
                              "fuzz: signal %d on input %ld (seed %llu); --dump %ld FILE writes it out\n",
                              sig, static_cast<long>(gInput), static_cast<unsigned long long>(gSeed),
                              static_cast<long>(gInput));
  if (n > 0) (void)!write(STDERR_FILENO, line, static_cast<std::size_t>(n));
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void watchCrashes() {
  // A stack overflow leaves no stack for the handler: give it its own.
  static std::vector<char> altStack(1 << 16);
  stack_t ss{};
  ss.ss_sp = altStack.data();
  ss.ss_size = altStack.size();
  sigaltstack(&ss, nullptr);
  for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
    struct sigaction sa {};
    sa.sa_handler = onCrash;
    sa.sa_flags = SA_ONSTACK;
    sigaction(sig, &sa, nullptr);
  }
}

void run(const Bytes& b) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 10000;
  std::size_t maxLen = 400000;
  long dump = -1;
  std::string dumpFile;
  std::vector<Bytes> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::atol(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      gSeed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--max-len" && i + 1 < argc) {
      maxLen = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--dump" && i + 2 < argc) {
      dump = std::atol(argv[++i]);
      dumpFile = argv[++i];
    } else {
      addSeeds(argv[i], seeds);
    }
  }
  if (seeds.empty()) {
    std::cerr << "usage: " << argv[0]
              << " [--runs N] [--seed S] [--max-len BYTES] [--dump I FILE] SEED_FILE_OR_DIR...\n";
    return 2;
  }
  watchCrashes();
  // Inputs 0 .. seeds-1 are the seeds themselves.
  const long total = static_cast<long>(seeds.size()) + runs;
  Mutator mutator(seeds, gSeed, maxLen);
  for (long i = 0; i < total; ++i) {
    const Bytes input = i < static_cast<long>(seeds.size()) ? seeds[i] : mutator.next();
    if (dump >= 0) {
      if (i != dump) continue;
      std::ofstream(dumpFile, std::ios::binary) << input;
      return 0;
    }
    gInput = i;
    run(input);
  }
  std::cout << "fuzz: " << total << " inputs (" << seeds.size() << " seeds), seed " << gSeed
            << ", no fault\n";
  return 0;
}
