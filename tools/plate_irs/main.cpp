// Renders the 35 plate impulse responses of the bank into a folder:
//   orvex_plate_irs <output folder> [--threads N] [--verbose]
#include "PlateIrGenerator.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <output folder> [--threads N] [--verbose]\n", argv[0]);
        return 2;
    }

    const std::string folder = argv[1];
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is used.
    int threads = (int) std::max (1u, std::thread::hardware_concurrency());
    bool verbose = false;
    for (int i = 2; i < argc; ++i)
    {
        // A "--threads" with nothing after it fails this test and is passed over, as unknown words
        // are. atoi gives 0 for text that is no number, which max raises to 1.
        if (std::strcmp (argv[i], "--threads") == 0 && i + 1 < argc)
            threads = std::max (1, std::atoi (argv[++i]));
        else if (std::strcmp (argv[i], "--verbose") == 0)
            verbose = true;
    }

    // With an error_code the call does not throw, and an existing folder is no error. The exit
    // status rests on the result of generateBank alone: 1 when it fails, against 2 for wrong
    // usage.
    std::error_code ignored;
    std::filesystem::create_directories (folder, ignored);

    const bool ok = orvex::plate::generateBank (folder, threads, [verbose] (const orvex::plate::IrFile& file, const orvex::plate::RenderedIr& ir)
    {
        if (verbose)
            std::printf ("%-32s a=%.4f floor=%.4f predicted T_mid=%.4f s (nominal %.1f)\n", file.fileName.c_str(),
                         ir.damping.a, ir.damping.floor, ir.predictedMidDecay, file.nominalSeconds);
    });

    if (! ok)
    {
        std::fprintf (stderr, "orvex_plate_irs: could not write the files into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
