/*
 * Renders every input into one folder on a pool of worker threads while the calling thread prints
 * results and the progress bar. Mistakes that concern the whole batch (folder, format, settings)
 * end the run with status 1 before a worker starts. After that each file stands alone: a worker
 * claims an item by a shared counter, stores the outcome in it and then marks it finished. The
 * calling thread reads an outcome only after seeing that mark, and leaves its loop once every item
 * has been reported.
 */
#include "Batch.h"

#include "OutputFile.h"
#include "ProgressBar.h"
#include "RenderJob.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr const char* programName = "orvex-plate-render";

// One input with its planned output and result. The atomics make it neither copyable nor movable,
// so the vector of items is created at its full size and must not grow; workers also hold
// references into it.
struct Item
{
    juce::File input, output;
    juce::String problem; // found before rendering: the file is skipped

    // Progress of the render, written by its worker and read by the display.
    std::atomic<double> fraction { 0.0 };
    // Set last, after outcome is complete. Until it is true the outcome belongs to the worker and
    // the display must not read it.
    std::atomic<bool> finished { false };
    RenderJob::Outcome outcome;
};

// Each input's output in the folder, and why it cannot be written where that is so.
void planOutputs (const CommandLine& commandLine, OutputFile::Format format, std::vector<Item>& items)
{
    const auto& folder = *commandLine.outputFolder;
    std::vector<juce::File> planned;
    for (auto& item : items)
    {
        item.output = folder.getChildFile (item.input.getFileNameWithoutExtension() + OutputFile::extension (format));
        // Inputs that differ only in folder or extension collide: a.wav and a.aiff both map to
        // a.wav in a WAV batch. The first keeps the name and later ones are refused.
        const auto taken = std::find (planned.begin(), planned.end(), item.output) != planned.end();
        // This also protects an input that lies in the output folder and would be its own output.
        if (item.output.exists())
            item.problem = "output " + item.output.getFullPathName() + " already exists; not overwritten";
        else if (taken)
            item.problem = "output " + item.output.getFullPathName() + " would overwrite the output of another input";
        planned.push_back (item.output);
    }
}

void printLine (std::FILE* stream, const juce::String& text)
{
    // Line breaks turn into spaces so that each message stays on one line. The two character lists
    // must be equally long, as they are matched by position.
    std::fprintf (stream, "%s\n", text.replaceCharacters ("\r\n", "  ").toRawUTF8());
    std::fflush (stream);
}
} // namespace

int Batch::run (const CommandLine& commandLine)
{
    // The output folder must be set before run is called, as it is read here without a test.
    const auto& folder = *commandLine.outputFolder;
    const auto fail = [] (const juce::String& message) {
        printLine (stderr, programName + juce::String (": ") + message);
        return 1;
    };
    if (! folder.isDirectory())
        return fail ("output folder " + folder.getFullPathName() + " does not exist");
    if (commandLine.flac && commandLine.floatingPoint)
        return fail ("FLAC output is 24-bit; for 32-bit float use --format wav");
    const auto format = commandLine.flac ? OutputFile::Format::flac24
                                         : commandLine.floatingPoint ? OutputFile::Format::wavFloat
                                                                     : OutputFile::Format::wav24;

    // Settings are the same for every file: a mistake in them stops the batch before it starts.
    {
        // The probe lives only in this block, so it is gone before the workers start.
        OrvexPlateProcessor probe;
        if (auto result = RenderJob::applySettings (probe, commandLine); result.failed())
            return fail (result.getErrorMessage());
    }

    std::vector<Item> items (static_cast<size_t> (commandLine.inputs.size()));
    for (size_t i = 0; i < items.size(); ++i)
        items[i].input = commandLine.inputs[static_cast<int> (i)];
    planOutputs (commandLine, format, items);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    // The atomic increment gives each index to exactly one worker. The counter ends above the item
    // count, since each worker needs one index past the end to stop.
    std::atomic<size_t> next { 0 };
    std::mutex doneLock;
    std::condition_variable doneSignal;
    RenderJob::Shared shared;

    const auto work = [&] {
        // One per worker, kept from file to file, while shared is a single object used by all
        // workers.
        RenderJob::BankHold bankHold;
        for (size_t i; (i = next++) < items.size();)
        {
            auto& item = items[i];
            // Refused items take the same path as rendered ones, so they are counted and reported
            // too and the display loop can end.
            if (item.problem.isNotEmpty())
                item.outcome.result = juce::Result::fail (item.problem);
            else
                item.outcome = RenderJob::run (commandLine, item.input, item.output, format,
                                               [&item] (juce::int64 done, juce::int64 expected, double) {
                                                   // An expected length of zero would divide by zero,
                                                   // and a render may run past its estimate: 150 of 100
                                                   // is shown as 1.0.
                                                   if (expected > 0)
                                                       item.fraction = juce::jmin (1.0, (double) done / (double) expected);
                                               },
                                               shared, bankHold);
            {
                const std::scoped_lock lock (doneLock);
                item.finished = true;
            }
            doneSignal.notify_one();
        }
    };

    // Without a -j value the CPU count is used, capped at the number of outputs that may be open
    // at once. There are no more threads than files: -j 4 with 3 inputs starts 3.
    const auto cores = juce::jlimit (1, OutputFile::maxOpenAtOnce, juce::SystemStats::getNumCpus());
    const auto threads = juce::jmin (commandLine.jobs > 0 ? commandLine.jobs : cores, (int) items.size());
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back (work);

    // Results print in the order the files finish; the bar sits below them.
    ProgressBar bar;
    std::vector<bool> reported (items.size(), false);
    int succeeded = 0, failed = 0;
    while (succeeded + failed < (int) items.size())
    {
        {
            // The wait has no predicate, so a signal sent while this thread is printing is missed.
            // The timeout limits that delay to 100 ms and keeps the bar moving during long
            // renders.
            std::unique_lock lock (doneLock);
            doneSignal.wait_for (lock, std::chrono::milliseconds (100));
        }
        double total = 0.0;
        for (size_t i = 0; i < items.size(); ++i)
        {
            auto& item = items[i];
            // A failed file counts as a whole one, so the bar still reaches the end. With 4 files,
            // two finished, one at 0.5 and one waiting, it shows 2.5 / 4 = 0.625.
            total += item.finished ? 1.0 : item.fraction.load();
            if (! item.finished || reported[i])
                continue;
            reported[i] = true;
            // The bar is wiped before printing so that the line does not land on top of it.
            bar.clear();
            const auto& outcome = item.outcome;
            // A warning is printed whether or not the file succeeded.
            if (outcome.warning.isNotEmpty())
                printLine (stderr, programName + juce::String (": warning: ") + outcome.warning);
            if (outcome.result.wasOk())
            {
                ++succeeded;
                printLine (stdout, outcome.summary);
            }
            else
            {
                ++failed;
                printLine (stderr, programName + juce::String (": ") + outcome.result.getErrorMessage());
            }
        }
        bar.fraction (total / (double) items.size(),
                      juce::String (succeeded + failed) + " of " + juce::String ((int) items.size()) + " files done");
    }
    // The workers have no items left by now, but they use locals of this function and a
    // std::thread must be joined before it is destroyed.
    for (auto& worker : workers)
        worker.join();
    bar.clear();

    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    juce::String summary;
    summary << "Rendered " << succeeded << " of " << (int) items.size() << " files into " << folder.getFullPathName()
            << " in " << juce::String (elapsed, 1) << " s";
    if (failed > 0)
        summary << "; " << failed << (failed == 1 ? " file" : " files") << " failed";
    printLine (stdout, summary);
    return failed > 0 ? 1 : 0;
}
