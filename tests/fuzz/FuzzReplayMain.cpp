// SPDX-License-Identifier: GPL-3.0-or-later
// main() of a fuzz target in a build without libFuzzer: every file of the
// corpus goes through the target, then a fixed batch of variants of them
// (flipped, overwritten, cut, inserted and repeated bytes, spliced seeds)
// that is the same in every run.
//
//     velarin_fuzz_<target> [--variants N] CORPUS_DIR_OR_FILE...
//
// A failing input is written to "<program>-failure" in the working folder.

#include "FuzzTarget.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
using Bytes = std::vector<uint8_t>;

/** splitmix64: the same sequence with every compiler and library. */
class Random
{
public:
    explicit Random (uint64_t seed) : state (seed) {}

    uint64_t next()
    {
        auto z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    /** 0 .. limit - 1 (0 for a limit of 0). */
    size_t below (size_t limit) { return limit == 0 ? 0 : static_cast<size_t> (next() % limit); }

private:
    uint64_t state;
};

// Bytes that matter to the formats under test: separators, markup, digits,
// the first bytes of multi-byte characters, and the extremes.
const uint8_t interestingBytes[] = { 0x00, 0x01, 0x7f, 0x80, 0xc3, 0xe2, 0xf0, 0xff, '$', '<', '>', '/', '"',
                                     '=', '&', '.', '0', '9', 'A', 'z', ' ', '\n', '\r', '-' };

const uint32_t interestingWords[] = { 0, 1, 0x7f, 0xff, 0x7fffffff, 0x80000000, 0xffffffff };

void mutate (Bytes& bytes, const std::vector<Bytes>& seeds, Random& random)
{
    switch (random.below (8))
    {
        case 0: // flip one bit
            if (! bytes.empty())
                bytes[random.below (bytes.size())] ^= static_cast<uint8_t> (1u << random.below (8));
            break;

        case 1: // overwrite a byte
            if (! bytes.empty())
                bytes[random.below (bytes.size())] = interestingBytes[random.below (std::size (interestingBytes))];
            break;

        case 2: // cut the end off
            bytes.resize (random.below (bytes.size() + 1));
            break;

        case 3: // remove a stretch
            if (! bytes.empty())
            {
                const auto start = random.below (bytes.size());
                const auto length = 1 + random.below (std::min<size_t> (bytes.size() - start, 64));
                bytes.erase (bytes.begin() + static_cast<std::ptrdiff_t> (start),
                             bytes.begin() + static_cast<std::ptrdiff_t> (start + length));
            }
            break;

        case 4: // insert a few bytes
        {
            const auto at = bytes.begin() + static_cast<std::ptrdiff_t> (random.below (bytes.size() + 1));
            Bytes inserted (1 + random.below (8));

            for (auto& b : inserted)
                b = random.below (2) == 0 ? interestingBytes[random.below (std::size (interestingBytes))]
                                          : static_cast<uint8_t> (random.next());

            bytes.insert (at, inserted.begin(), inserted.end());
            break;
        }

        case 5: // repeat a stretch somewhere else
            if (! bytes.empty())
            {
                const auto start = random.below (bytes.size());
                const auto length = 1 + random.below (std::min<size_t> (bytes.size() - start, 256));
                const Bytes stretch (bytes.begin() + static_cast<std::ptrdiff_t> (start),
                                     bytes.begin() + static_cast<std::ptrdiff_t> (start + length));
                const auto at = random.below (bytes.size() + 1);
                bytes.insert (bytes.begin() + static_cast<std::ptrdiff_t> (at), stretch.begin(), stretch.end());
            }
            break;

        case 6: // the start of this one, the end of another
        {
            const auto& other = seeds[random.below (seeds.size())];
            bytes.resize (random.below (bytes.size() + 1));
            const auto from = random.below (other.size() + 1);
            bytes.insert (bytes.end(), other.begin() + static_cast<std::ptrdiff_t> (from), other.end());
            break;
        }

        default: // overwrite four bytes with a telling number
            if (bytes.size() >= 4)
            {
                const auto word = interestingWords[random.below (std::size (interestingWords))];
                std::memcpy (bytes.data() + random.below (bytes.size() - 3), &word, sizeof (word));
            }
            break;
    }
}

// The input being run, for the report of a failure.
const uint8_t* currentInput = nullptr;
size_t currentSize = 0;
std::string currentLabel;
std::string failurePath = "replay-failure";

/** When a check fails or the target crashes, says which input it was and
    writes it to failurePath in the working folder, to be run alone. */
void reportFailure (int signalNumber)
{
    const auto say = [] (const char* text, size_t length) { [[maybe_unused]] const auto n = ::write (2, text, length); };
    say ("failed on ", 10);
    say (currentLabel.data(), currentLabel.size());
    say (", written to ", 13);
    say (failurePath.data(), failurePath.size());
    say ("\n", 1);

    if (const auto file = ::open (failurePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); file >= 0)
    {
        [[maybe_unused]] const auto n = ::write (file, currentInput, currentSize);
        ::close (file);
    }

    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

bool readFile (const std::filesystem::path& path, Bytes& bytes)
{
    std::ifstream stream (path, std::ios::binary);
    bytes.assign (std::istreambuf_iterator<char> (stream), {});
    return ! stream.bad();
}

void run (const Bytes& bytes, std::string label)
{
    // A copy of exactly the input's size, as libFuzzer hands it over, so that
    // a read past the end is a read past the allocation.
    const std::unique_ptr<uint8_t[]> copy (new uint8_t[std::max<size_t> (bytes.size(), 1)]);
    std::copy (bytes.begin(), bytes.end(), copy.get());

    currentInput = copy.get();
    currentSize = bytes.size();
    currentLabel = std::move (label);
    LLVMFuzzerTestOneInput (copy.get(), bytes.size());
}
} // namespace

int main (int argc, char** argv)
{
    failurePath = std::filesystem::path (argv[0]).filename().string() + "-failure";

    for (auto signalNumber : { SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL })
        std::signal (signalNumber, reportFailure);

    LLVMFuzzerInitialize (&argc, &argv);

    size_t numVariants = 2000;
    std::vector<std::filesystem::path> files;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg (argv[i]);

        if (arg == "--variants" && i + 1 < argc)
        {
            numVariants = std::stoul (argv[++i]);
            continue;
        }

        const std::filesystem::path path (arg);

        if (std::filesystem::is_directory (path))
        {
            for (const auto& entry : std::filesystem::directory_iterator (path))
                if (entry.is_regular_file())
                    files.push_back (entry.path());
        }
        else
        {
            files.push_back (path);
        }
    }

    // The same order everywhere, so that the variants are too.
    std::sort (files.begin(), files.end());

    std::vector<Bytes> seeds;

    for (const auto& path : files)
    {
        Bytes bytes;

        if (! readFile (path, bytes))
        {
            std::cerr << "cannot read " << path << std::endl;
            return 1;
        }

        run (bytes, path.string());
        seeds.push_back (std::move (bytes));
    }

    if (seeds.empty())
    {
        std::cerr << "usage: " << argv[0] << " [--variants N] CORPUS_DIR_OR_FILE... (no input found)" << std::endl;
        return 1;
    }

    Random random (0x5eed);

    for (size_t v = 0; v < numVariants; ++v)
    {
        auto bytes = seeds[v % seeds.size()];

        for (auto n = 1 + random.below (4); n > 0; --n)
            mutate (bytes, seeds, random);

        run (bytes, "variant " + std::to_string (v) + " (of " + files[v % seeds.size()].string() + ")");
    }

    std::cout << "replayed " << seeds.size() << " files and " << numVariants << " variants" << std::endl;
    return 0;
}
