// The built orvex-plate-render program, run as a user would run it.

#include "TestAudio.h"

#include "tests/support/PinnedRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Starts the render program as a child process and judges it by its exit code, its two output
// streams and the files it leaves. run() is start() followed by finish(); start() sends the
// streams to files and finish() reads them once the child has ended. Those files and HOME lie in
// root, one level above the tool's working folder, so a listing of work shows just the test's
// inputs and the tool's own files. Because the stream files are shared, runs within a test must
// follow one another. Inputs are generated noise or tones, and outputs are read back and compared
// with them.
struct ToolRun
{
    int exitCode = -1;
    juce::String out, err;
};

// A 5 ms burst of noise, then silence, `length` samples at 48 kHz in all, written to `file`.
juce::AudioBuffer<float> writeBurst (const juce::File& file, int length)
{
    juce::AudioBuffer<float> input (2, length);
    // A new AudioBuffer holds undefined samples, so the silence after the burst has to be written.
    input.clear();
    // 240 samples are 5 ms at 48 kHz; `length` must be at least that, or the copy below would run
    // past the end of the buffer.
    const auto burst = TestAudio::noise (2, 240, 0.5f, 12);
    for (int c = 0; c < 2; ++c)
        input.copyFrom (c, 0, burst, c, 0, 240);
    TestAudio::write (file, input, 48000.0, 32);
    return input;
}

class RenderToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This only picks an unused name; creating `work` below creates root along with it.
        root = juce::File::createTempFile ("render-tool");
        work = root.getChildFile ("work");
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE (work.createDirectory().wasOk());
    }

    void TearDown() override { root.deleteRecursively(); }

    // Runs the tool in `work` with HOME pointing at a scratch folder.
    ToolRun run (const std::vector<std::string>& arguments) { return finish (start (arguments)); }

    // Starts the tool without waiting for it.
    pid_t start (const std::vector<std::string>& arguments)
    {
        // Absolute paths, since the child changes its working folder. These strings must live
        // until execv, which is given pointers into them.
        const auto outFile = root.getChildFile ("stdout").getFullPathName().toStdString();
        const auto errFile = root.getChildFile ("stderr").getFullPathName().toStdString();
        const auto home = root.getFullPathName().toStdString();
        const auto directory = work.getFullPathName().toStdString();
        const std::string tool = ORVEX_RENDER_TOOL;

        std::vector<char*> argv { const_cast<char*> (tool.c_str()) };
        // The loop must go by reference: with a copy, each stored pointer would dangle as soon as
        // its round ended.
        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));
        // execv finds the end of the argument list by this null pointer.
        argv.push_back (nullptr);

        // Returns 0 in the child and the child's id in the parent. On failure it returns -1, which
        // is passed on for finish() to deal with.
        const auto child = ::fork();
        // The child leaves by _exit, which skips the exit handlers and the buffered test output it
        // inherited from the parent. With the XDG variables gone, folder lookups have to start
        // from the scratch HOME, and without DISPLAY the tool must manage with no screen. Exit
        // code 127 means that the tool never started.
        if (child == 0)
        {
            // O_TRUNC drops the text of an earlier run in the same test, so finish() sees this
            // run's output alone.
            const auto out = ::open (outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const auto err = ::open (errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || ::chdir (directory.c_str()) != 0)
                ::_exit (127);
            ::dup2 (out, STDOUT_FILENO);
            ::dup2 (err, STDERR_FILENO);
            ::setenv ("HOME", home.c_str(), 1);
            ::unsetenv ("XDG_CONFIG_HOME");
            ::unsetenv ("XDG_DOCUMENTS_DIR");
            ::unsetenv ("DISPLAY");
            ::execv (tool.c_str(), argv.data());
            ::_exit (127);
        }
        // The caller has to wait for this process, through finish() or waitpid, to learn how it
        // ended and to free its process entry.
        return child;
    }

    // Waits for a started tool; exitCode is -1 when a signal ended it.
    ToolRun finish (pid_t child)
    {
        ToolRun result;
        int status = 0;
        // The order matters: after a failed fork, waitpid (-1) would wait for any child at all.
        // The exit code can be read only if WIFEXITED holds, so a crash keeps the initial -1.
        if (child > 0 && ::waitpid (child, &status, 0) == child && WIFEXITED (status))
            result.exitCode = WEXITSTATUS (status);
        // Read after the wait, when the child can write no more.
        result.out = root.getChildFile ("stdout").loadFileAsString();
        result.err = root.getChildFile ("stderr").loadFileAsString();
        return result;
    }

    juce::StringArray filesInWork() const { return filesIn (work); }

    static juce::StringArray filesIn (const juce::File& folder)
    {
        juce::StringArray names;
        // Hidden files included: a left-over temporary file counts.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        // Directory order is not defined, so the names are sorted to be comparable with a literal
        // list or an earlier listing.
        names.sort (false);
        return names;
    }

    juce::AudioBuffer<float> readOutput (const char* name, double& sampleRate)
    {
        return TestAudio::read (work.getChildFile (name), sampleRate);
    }

    juce::File root, work;
};

juce::StringArray linesOf (const juce::String& text)
{
    // The final newline is trimmed first, or it would add an empty line and upset the tests that
    // count lines.
    return juce::StringArray::fromLines (text.trimEnd());
}

bool isOneLine (const juce::String& text)
{
    // The first newline must also be the last character. "a\n" passes; "a", "a\nb\n" and an empty
    // text do not.
    return text.endsWithChar ('\n') && text.indexOfChar ('\n') == text.length() - 1;
}

// Noise, 0.5 s at 48 kHz, the input of most renders.
juce::AudioBuffer<float> writeNoiseInput (const juce::File& file)
{
    auto input = TestAudio::noise (2, 24000, 0.5f, 11);
    TestAudio::write (file, input, 48000.0, 32);
    return input;
}
} // namespace

TEST_F (RenderToolTest, BadInputGivesOneLineErrorNonZeroExitAndLeavesNoFile)
{
    writeNoiseInput (work.getChildFile ("in.wav"));
    work.getChildFile ("text.wav").replaceWithText ("not audio at all");
    work.getChildFile ("bad.preset").replaceWithText ("<op><PARAM id=\"Mix\"");
    // A stored Width of 3 would be 300%, above the limit of 200%.
    work.getChildFile ("wide.preset").replaceWithText ("<op><PARAM id=\"Width\" value=\"3\"/></op>");
    // Stands for an earlier result that a failed run with the same output name must not touch.
    work.getChildFile ("old.wav").replaceWithText ("previous render");
    // Nested deeper than the framework's XML parser can recurse.
    work.getChildFile ("deep.preset").replaceWithText ("<op>" + juce::String::repeatedString ("<a>", 200000));

    // The cases cover unreadable inputs, refused settings, presets that are unknown, broken or
    // outside the preset folder, and output names that cannot be used. A missing output folder is
    // an error and is not created. FLAC stores integer samples, so it cannot be combined with
    // --float. Two output names, or none, are refused as well.
    const std::vector<std::vector<std::string>> cases {
        { "nothing.wav", "out.wav" },
        { "text.wav", "out.wav" },
        { "in.wav", "out.wav", "--set", "Room Size=3" },
        { "in.wav", "out.wav", "--set", "Pre Delay=501" },
        { "in.wav", "out.wav", "--set", "Mix=half" },
        { "in.wav", "out.wav", "--preset", "Big Hall" },
        { "in.wav", "out.wav", "--preset", "bad.preset" },
        { "in.wav", "out.wav", "--preset", "wide.preset" },
        { "in.wav", "out.wav", "--preset", "deep.preset" },
        { "in.wav", "out.wav", "--preset", "../Vocal Plate" },
        { "in.wav", "out.wav", "--length", "0" },
        { "in.wav", "missing/out.wav" },
        { "in.wav", "old.wav", "--set", "Mix=101" },
        { "in.wav", "out.wav", "--set", "Time=9s" },
        { "in.wav", "out.flac", "--float" },
        { "in.wav", "out.mp3" },
        { "in.wav", "b.wav", "c.wav" },
        { "-o", "missing", "in.wav" },
        { "in.wav" },
    };
    // Listed after all the inputs are in place, so any later difference comes from the tool.
    const auto filesBefore = filesInWork();

    for (const auto& arguments : cases)
    {
        const auto result = run (arguments);
        std::string description;
        for (const auto& argument : arguments)
            description += argument + " ";

        // These checks are not fatal, so one bad case does not hide the ones after it; the
        // description tells which arguments failed.
        EXPECT_NE (result.exitCode, 0) << description;
        EXPECT_TRUE (isOneLine (result.err) && result.err.startsWith ("orvex-plate-render: "))
            << description << " -> " << result.err;
        EXPECT_TRUE (result.out.isEmpty()) << description;
        EXPECT_EQ (filesInWork(), filesBefore) << description;
    }
    // The listings compare names only; the content shows that old.wav was not overwritten.
    EXPECT_EQ (work.getChildFile ("old.wav").loadFileAsString(), "previous render");
}

TEST_F (RenderToolTest, DryRenderIsTheInputWithTheLatencyRemoved)
{
    const auto input = writeNoiseInput (work.getChildFile ("in.wav"));

    // With Mix at 0 only the dry path is left, so the output can be compared with the input sample
    // by sample. --float keeps rounding to 24 bits out of the comparison.
    const auto result = run ({ "in.wav", "out.wav", "--set", "Mix=0", "--float" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.err.isEmpty()) << result.err; // no progress bar when stderr is no terminal
    EXPECT_TRUE (isOneLine (result.out) && result.out.startsWith ("Wrote ")) << result.out;
    // The exact list also proves that no temporary file stays behind after a successful render.
    EXPECT_EQ (filesInWork(), juce::StringArray ({ "in.wav", "out.wav" }));

    double rate = 0.0;
    const auto output = readOutput ("out.wav", rate);
    EXPECT_EQ (rate, 48000.0);
    EXPECT_LT (TestAudio::maxDifference (output, input), 1.0e-4f);
}

TEST_F (RenderToolTest, MonoFlacBecomesStereoAtItsOwnRate)
{
    // 200 Hz, so the 0.15-sample fractional part of the 1.5 ms dry delay at 44.1 kHz stays small.
    juce::AudioBuffer<float> input (1, 22050);
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (0, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 200.0f * i / 44100.0f));
    TestAudio::write (work.getChildFile ("in.flac"), input, 44100.0, 24);

    const auto result = run ({ "in.flac", "out.wav", "--set", "Mix=0", "--float" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    double rate = 0.0;
    const auto output = readOutput ("out.wav", rate);
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (output.getNumChannels(), 2);
    // The dry delay is 66.15 samples at 44.1 kHz against a reported latency of 66, so the
    // interpolated end of the input spills a sample or two past its last one.
    ASSERT_GE (output.getNumSamples(), input.getNumSamples());
    ASSERT_LE (output.getNumSamples(), input.getNumSamples() + 4);
    // `both` is the mono input on two channels, and `head` is the output without the spilled
    // samples, so the two have equal shapes.
    juce::AudioBuffer<float> both (2, input.getNumSamples()), head (2, input.getNumSamples());
    for (int c = 0; c < 2; ++c)
    {
        both.copyFrom (c, 0, input, 0, 0, input.getNumSamples());
        head.copyFrom (c, 0, output, c, 0, input.getNumSamples());
    }
    // At 200 Hz the phase moves 0.0285 radians a sample, so an offset of 0.15 samples changes a
    // sine of amplitude 0.5 by at most about 0.0021. The limit leaves room above that.
    EXPECT_LT (TestAudio::maxDifference (head, both), 0.005f);
}

TEST_F (RenderToolTest, PresetFileOrNameIsLoadedAndSettingsApplyOnTop)
{
    const auto input = writeNoiseInput (work.getChildFile ("in.wav"));
    // Mix is fully wet here, so the dry result expected below appears only if --set is applied
    // after the preset. Output Gain is not set again and must survive from the preset.
    const juce::String quiet = R"(<?xml version="1.0" encoding="UTF-8"?>
<op>
  <PARAM id="Mix" value="1.0"/>
  <PARAM id="Output Gain" value="-6.0"/>
  <PARAM id="Plate" value="0.0"/>
</op>)";
    // A file in the working folder, and a user preset in the user preset folder under HOME.
    work.getChildFile ("quiet.preset").replaceWithText (quiet);
    // root serves as the tool's HOME, so this is where it looks for user presets by name.
    const auto userPresets = root.getChildFile ("Documents/Quillmar Audio/Orvex Plate/User Presets");
    ASSERT_TRUE (userPresets.createDirectory().wasOk());
    userPresets.getChildFile ("Quiet Test.preset").replaceWithText (quiet);

    for (const std::string preset : { "quiet.preset", "Quiet Test" })
    {
        const auto result = run ({ "in.wav", "out.wav", "--preset", preset, "--set", "Mix=0", "--float" });

        ASSERT_EQ (result.exitCode, 0) << preset << ": " << result.err;
        double rate = 0.0;
        // The third argument scales the input: -6 dB is 10^(-6/20), about 0.501. Matching it
        // proves both the preset's gain and the overriding Mix.
        EXPECT_LT (TestAudio::maxDifference (readOutput ("out.wav", rate), input, std::pow (10.0f, -6.0f / 20.0f)),
                   1.0e-4f)
            << preset;
        // Removed so that the second round cannot pass on the first round's file.
        work.getChildFile ("out.wav").deleteFile();
    }
}

TEST_F (RenderToolTest, ReverbTailIsKeptUntilItFallsBelowMinus90dB)
{
    // 9600 samples are 0.2 s, most of it silence, so what follows the input's end is reverb alone.
    const auto input = writeBurst (work.getChildFile ("in.wav"), 9600);

    const auto result = run ({ "in.wav", "out.wav", "--set", "Mix=100%", "--float" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    double rate = 0.0;
    const auto output = readOutput ("out.wav", rate);
    // Fatal, because the check of the last sample is of use only if there is a tail: more than
    // 9600 + 48000 = 57600 samples.
    ASSERT_GT (output.getNumSamples(), input.getNumSamples() + 48000) << "expected a tail of over a second";
    const auto last = output.getNumSamples() - 1;
    // 3.16e-5 is -90 dBFS, 10^(-90/20). The louder channel decides, so a tail must not be trimmed
    // while either side is still above the limit.
    EXPECT_GT (juce::jmax (std::abs (output.getSample (0, last)), std::abs (output.getSample (1, last))), 3.16e-5f);
}

// A Time between two steps renders a decay of its own: the tail, kept down to -90 dBFS,
// is longer than at the step below and shorter than at the step above.
TEST_F (RenderToolTest, TimeBetweenStepsRendersADecayBetweenThem)
{
    writeBurst (work.getChildFile ("in.wav"), 4800);

    std::vector<int> lengths;
    // 3 s and 4 s are steps and 3.35 s lies between them. If it were rounded to a step, its length
    // would equal one of its neighbours' and a strict comparison below would fail.
    for (const auto* time : { "Time=3s", "Time=3.35s", "Time=4 s" })
    {
        const auto result = run ({ "in.wav", "out.wav", "--set", "Mix=100%", "--set", time, "--float" });
        ASSERT_EQ (result.exitCode, 0) << time << ": " << result.err;
        double rate = 0.0;
        // The length stands in for the decay time: the slower the decay, the more samples pass
        // before the tail falls below the cut.
        lengths.push_back (readOutput ("out.wav", rate).getNumSamples());
        work.getChildFile ("out.wav").deleteFile();
    }
    EXPECT_LT (lengths[0], lengths[1]);
    EXPECT_LT (lengths[1], lengths[2]);
}

TEST_F (RenderToolTest, GivenLengthAndDefault24BitOutput)
{
    writeNoiseInput (work.getChildFile ("in.wav"));

    // Shorter than the 0.5 s input, so the length also has to cut the input itself: 0.25 * 48000 =
    // 12000 samples.
    const auto result = run ({ "in.wav", "out.wav", "--length", "0.25" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    juce::WavAudioFormat wav;
    // The reader takes over the released stream; the last argument has the stream deleted even if
    // no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (work.getChildFile ("out.wav").createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 12000);
    // Without --float the tool writes 24-bit integers, although the input holds 32-bit samples.
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_FALSE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->sampleRate, 48000.0);
}

TEST_F (RenderToolTest, DemoSignalIsDeterministic)
{
    ASSERT_EQ (run ({ "--demo", "a.wav" }).exitCode, 0);
    ASSERT_EQ (run ({ "--demo", "b.wav" }).exitCode, 0);
    ASSERT_EQ (run ({ "--demo", "c.wav", "--rate", "44100" }).exitCode, 0);

    // Whole files are compared, headers included, so nothing that varies between runs, such as a
    // time stamp, may get into them.
    juce::MemoryBlock a, b;
    work.getChildFile ("a.wav").loadFileAsData (a);
    work.getChildFile ("b.wav").loadFileAsData (b);
    EXPECT_TRUE (a == b);

    double rate = 0.0;
    const auto demo = readOutput ("a.wav", rate);
    EXPECT_EQ (demo.getNumChannels(), 2);
    // The demo lasts six seconds at whatever rate is asked for; 48 kHz applies when --rate is
    // absent.
    EXPECT_EQ (demo.getNumSamples(), 6 * 48000);
    EXPECT_NEAR (demo.getMagnitude (0, demo.getNumSamples()), 0.5f, 1.0e-3f);
    EXPECT_EQ (readOutput ("c.wav", rate).getNumSamples(), 6 * 44100);
    // `rate` was overwritten by the read of c.wav just above, so this checks that file and not
    // a.wav.
    EXPECT_EQ (rate, 44100.0);
}

TEST_F (RenderToolTest, RenderIsBitIdenticalToThePinnedReference)
{
    // A fixed input and preset at 48 kHz; the pin's hash covers every bit of the float output.
    // A change that alters the sound on purpose rewrites the pin (ORVEX_PIN_RENDERS=1) in the
    // same commit and says why.
    auto input = TestAudio::noise (2, 4800, 0.5f, 21);
    // Grows the buffer from 0.1 s to 0.3 s, keeping the noise and clearing the new part.
    input.setSize (2, 14400, true, true);
    // A decaying sine follows the noise, about 229 Hz on the left and twice that on the right, so
    // swapped or merged channels change the hash.
    for (int i = 4800; i < 14400; ++i)
        for (int c = 0; c < 2; ++c)
            input.setSample (c, i, 0.3f * std::exp (-3.0f * i / 48000.0f) * std::sin (0.03f * (c + 1) * i));
    TestAudio::write (work.getChildFile ("in.wav"), input, 48000.0, 32);
    // Values are in stored form: Plate 2 is EMT, Time 1 is the 2 s step and Width 1.3 is 130%.
    work.getChildFile ("fixed.preset").replaceWithText (R"(<op>
  <PARAM id="Mix" value="0.5"/><PARAM id="Plate" value="2"/><PARAM id="Time" value="1"/>
  <PARAM id="Pre Delay" value="20"/><PARAM id="Width" value="1.3"/><PARAM id="Drive" value="10"/>
  <PARAM id="Lowpass" value="8000"/><PARAM id="Highpass" value="100"/>
</op>)");

    const auto result = run ({ "in.wav", "out.wav", "--preset", "fixed.preset", "--float" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    double rate = 0.0;
    const auto output = readOutput ("out.wav", rate);
    // Checked apart from the hash, so that a changed tail length shows up as a number.
    EXPECT_EQ (output.getNumSamples(), 128126);
    const auto channel = [&output] (int c) { return std::vector<float> (output.getReadPointer (c), output.getReadPointer (c) + output.getNumSamples()); };
    // An empty verdict means a match. The fingerprint is taken from both channels and the sample
    // rate and is handed over along with the hash.
    const auto verdict = pinned::check (ORVEX_PIN_DIR "/RenderTool.pin", "RenderTool", TestAudio::hash (output),
                                        pinned::fingerprintOf (channel (0), channel (1), rate));
    EXPECT_TRUE (verdict.empty()) << verdict;
}

TEST_F (RenderToolTest, OutputFormatFollowsTheNameAndFlacReadsBack)
{
    const auto input = writeNoiseInput (work.getChildFile ("in.wav"));

    for (const std::string name : { "dry.flac", "dry.wav" })
    {
        const auto result = run ({ "in.wav", name, "--set", "Mix=0" });

        ASSERT_EQ (result.exitCode, 0) << result.err;
        EXPECT_TRUE (result.out.contains (name == "dry.flac" ? "24-bit FLAC" : "24-bit WAV")) << result.out;
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The format is found from the file itself, so this catches a file whose name says FLAC
        // but whose content is WAV.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (work.getChildFile (name)));
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_EQ (reader->getFormatName(), name == "dry.flac" ? "FLAC file" : "WAV file");
        EXPECT_EQ (reader->bitsPerSample, 24u);
        double rate = 0.0;
        // A 24-bit step is about 1.2e-7 of full scale, so rounding stays far below this limit.
        EXPECT_LT (TestAudio::maxDifference (readOutput (name.c_str(), rate), input), 1.0e-4f) << name;
    }
}

TEST_F (RenderToolTest, TruncatedInputIsRenderedAsFarAsItGoesWithAWarning)
{
    // 0.5 s promised, the file cut after 0.3 s of it; and one cut inside its header's end.
    const auto input = writeNoiseInput (work.getChildFile ("in.wav"));
    juce::MemoryBlock bytes;
    work.getChildFile ("in.wav").loadFileAsData (bytes);
    // A stereo frame of 32-bit samples takes 8 bytes, and the audio comes last in the file, so
    // what precedes the final 24000 * 8 bytes is the header. This would not hold if anything were
    // written after the audio.
    const auto dataStart = (int) bytes.getSize() - 24000 * 8;
    // 14400 whole frames, 0.3 s, plus 5 bytes of the next one; the incomplete frame must be
    // dropped.
    work.getChildFile ("cut.wav").replaceWithData (bytes.getData(), (size_t) dataStart + 14400 * 8 + 5);
    // Three bytes of audio are less than one 8-byte frame, so the header is whole but there is
    // nothing to render.
    work.getChildFile ("empty.wav").replaceWithData (bytes.getData(), (size_t) dataStart + 3);

    const auto result = run ({ "cut.wav", "out.wav", "--set", "Mix=0", "--float" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (isOneLine (result.err) && result.err.contains ("warning") && result.err.contains ("cut.wav")
                 && result.err.contains ("0.50 s") && result.err.contains ("0.30 s"))
        << result.err;
    EXPECT_TRUE (result.out.contains ("input 0.30 s")) << result.out;
    double rate = 0.0;
    const auto output = readOutput ("out.wav", rate);
    // The first 0.3 s of the original, which is all that the cut file still holds.
    juce::AudioBuffer<float> present (2, 14400);
    for (int c = 0; c < 2; ++c)
        present.copyFrom (c, 0, input, c, 0, 14400);
    EXPECT_LT (TestAudio::maxDifference (output, present), 1.0e-4f);

    // A FLAC file cut in the middle: its decoder runs out part way.
    TestAudio::write (work.getChildFile ("in.flac"), TestAudio::noise (2, 48000, 0.5f, 13), 48000.0, 24);
    juce::MemoryBlock flac;
    work.getChildFile ("in.flac").loadFileAsData (flac);
    // Noise hardly compresses, so its frames are of similar size and half the bytes hold roughly
    // half of the 48000 samples. The bounds below allow 6000 either side of 24000.
    work.getChildFile ("cut.flac").replaceWithData (flac.getData(), flac.getSize() / 2);
    const auto cutFlac = run ({ "cut.flac", "flac.wav", "--set", "Mix=0" });
    ASSERT_EQ (cutFlac.exitCode, 0) << cutFlac.err;
    EXPECT_TRUE (isOneLine (cutFlac.err) && cutFlac.err.contains ("cut.flac is cut short")) << cutFlac.err;
    const auto flacOutput = readOutput ("flac.wav", rate);
    EXPECT_GT (flacOutput.getNumSamples(), 18000);
    EXPECT_LT (flacOutput.getNumSamples(), 30000);

    const auto empty = run ({ "empty.wav", "out2.wav" });
    // Unlike a shortened file, which gives a warning and exit code 0, a file without audio is an
    // error and leaves no output.
    EXPECT_EQ (empty.exitCode, 1);
    EXPECT_TRUE (isOneLine (empty.err) && empty.err.contains ("no audio")) << empty.err;
    EXPECT_FALSE (work.getChildFile ("out2.wav").exists());
}

TEST_F (RenderToolTest, BatchRendersEachGoodInputAndReportsEachBadOne)
{
    // Good: a.wav, b (mono FLAC at 44.1 kHz), c.wav. Bad: text.wav (no audio), missing.wav,
    // a.aiff (same output as a.wav), taken.wav (its output exists).
    writeNoiseInput (work.getChildFile ("a.wav"));
    // Differs from the others in channels and rate, so a worker that carried settings over from
    // another file would give a wrong result.
    TestAudio::write (work.getChildFile ("b.flac"), TestAudio::noise (1, 11025, 0.5f, 3), 44100.0, 24);
    TestAudio::write (work.getChildFile ("c.wav"), TestAudio::noise (2, 9600, 0.5f, 4), 48000.0, 24);
    TestAudio::write (work.getChildFile ("taken.wav"), TestAudio::noise (2, 9600, 0.5f, 5), 48000.0, 24);
    work.getChildFile ("text.wav").replaceWithText ("not audio at all");
    // The content is not audio either, but the error must name out/a.flac: the clash of output
    // names is what is being reported.
    work.getChildFile ("a.aiff").replaceWithText ("never read");
    const auto out = work.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory().wasOk());
    // Text in place of audio makes it plain afterwards whether the file was replaced.
    out.getChildFile ("taken.flac").replaceWithText ("keep me");

    const auto batch = run ({ "-o", "out", "--format", "flac", "-j", "2", "--set", "Plate=Drum", "--set", "Time=1s",
                              "a.wav", "text.wav", "b.flac", "missing.wav", "a.aiff", "c.wav", "taken.wav" });

    // One failed file is enough for a failing exit code, even though the good ones are rendered.
    EXPECT_EQ (batch.exitCode, 1);
    const auto errors = linesOf (batch.err);
    EXPECT_EQ (errors.size(), 4) << batch.err;
    for (const auto* bad : { "text.wav", "missing.wav", "out/a.flac", "out/taken.flac" })
        EXPECT_TRUE (errors.joinIntoString ("\n").contains (bad)) << bad << ": " << batch.err;
    const auto lines = linesOf (batch.out);
    // One line for each of the three rendered files, then the summary. Only the summary's place is
    // checked, since with two jobs the files may finish in any order.
    ASSERT_EQ (lines.size(), 4) << batch.out;
    EXPECT_TRUE (lines[3].startsWith ("Rendered 3 of 7 files") && lines[3].contains ("4 files failed")) << lines[3];
    EXPECT_EQ (filesIn (out), juce::StringArray ({ "a.flac", "b.flac", "c.flac", "taken.flac" }));
    EXPECT_EQ (out.getChildFile ("taken.flac").loadFileAsString(), "keep me");

    // Each output is what a render of that file alone gives.
    for (const auto* name : { "a", "b", "c" })
    {
        const auto input = work.getChildFile (name).withFileExtension (juce::String (name) == "b" ? "flac" : "wav");
        const auto alone = run ({ input.getFileName().toStdString(), "alone.flac", "--set", "Plate=Drum", "--set",
                                  "Time=1s" });
        ASSERT_EQ (alone.exitCode, 0) << alone.err;
        double rate = 0.0, batchRate = 0.0;
        // Hashes the decoded audio, not the file bytes. Equal hashes show that neither the other
        // files nor the parallel jobs affect a render.
        EXPECT_EQ (TestAudio::hash (readOutput ("alone.flac", rate)),
                   TestAudio::hash (TestAudio::read (out.getChildFile (name).withFileExtension ("flac"), batchRate)))
            << name;
        // Both rates were filled in by the reads above, so this has to come after them.
        EXPECT_EQ (rate, batchRate);
        work.getChildFile ("alone.flac").deleteFile();
    }
}

TEST_F (RenderToolTest, InterruptedBatchLeavesNoPartialFile)
{
    // Long inputs, so that the interruption finds renders under way.
    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        TestAudio::write (work.getChildFile (name), TestAudio::noise (2, 48000 * 60, 0.5f, 8), 48000.0, 24);
    const auto out = work.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory().wasOk());

    // Uses start() alone, because the signal must be sent while the renders are still running.
    const auto child = start ({ "-o", "out", "-j", "2", "a.wav", "b.wav", "c.wav" });
    // Both renders past their warm-up: two temporary files holding audio.
    const auto until = juce::Time::getMillisecondCounter() + 60000;
    while (juce::Time::getMillisecondCounter() < until)
    {
        int writing = 0;
        // Unfinished outputs have names that start with a dot. The size limit makes sure that
        // audio, and not just a header, has been written.
        for (const auto& entry : juce::RangedDirectoryIterator (out, false, ".*"))
            writing += entry.getFile().getSize() > 100000 ? 1 : 0;
        // With two jobs, two such files mean that both workers are writing; the third input is
        // still waiting.
        if (writing == 2)
            break;
        juce::Thread::sleep (20);
    }
    // Exactly two files means that both renders are still unfinished, or that nothing useful would
    // be tested by the signal.
    ASSERT_EQ (filesIn (out).size(), 2) << filesIn (out).joinIntoString (" ");
    ::kill (child, SIGINT);
    // finish() would reduce any signal to -1; waiting here keeps the status, which tells which
    // signal it was.
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);

    // The tool has to end by the signal itself, not by an exit code, so that a calling shell can
    // tell that it was interrupted.
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGINT);
    // Both temporary files are gone, and no finished output has appeared in their place.
    EXPECT_EQ (filesIn (out), juce::StringArray());
}

TEST_F (RenderToolTest, ListParametersShowsValuesInTheirUnits)
{
    const auto result = run ({ "--list-parameters", "--set", "Drive=25", "--set", "Input=-6dB", "--set", "lowpass=5k",
                               "--set", "Time=3.35" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto lines = linesOf (result.out);
    // Returns the rest of the first line that starts with `name`, trimmed, or an empty string if
    // there is none, which then fails the checks below.
    const auto line = [&] (const char* name) {
        for (const auto& l : lines)
            if (l.startsWith (name))
                return l.fromFirstOccurrenceOf (name, false, false).trim();
        return juce::String();
    };
    // The space after the unit rules out a longer one, and the line has to end with the accepted
    // range.
    EXPECT_TRUE (line ("Time").startsWith ("3.35 s ") && line ("Time").endsWith ("1 s to 8 s")) << line ("Time");
    // Plate was not set, so this is its default, followed by the choices. Mix below is likewise at
    // its default.
    EXPECT_TRUE (line ("Plate").startsWith ("EMT ") && line ("Plate").contains ("Open Large")) << line ("Plate");
    EXPECT_TRUE (line ("Drive").startsWith ("25%")) << line ("Drive");
    EXPECT_TRUE (line ("Lowpass").startsWith ("5000Hz")) << line ("Lowpass");
    EXPECT_TRUE (line ("Input (Input Gain)").startsWith ("-6.00dB")) << result.out;
    EXPECT_TRUE (line ("Mix").startsWith ("30%") && line ("Mix").endsWith ("0% to 100%")) << line ("Mix");
}

TEST_F (RenderToolTest, ReadmeShowsTheHelpTextAsItIs)
{
    const auto help = run ({ "--help" });
    ASSERT_EQ (help.exitCode, 0);

    // The README's renderer section quotes it as an indented block.
    const auto readme = juce::File (ORVEX_README).loadFileAsString();
    // Only the text between this heading and the next one of the same level counts, so a copy
    // elsewhere in the README does not satisfy the test.
    const auto section = readme.fromFirstOccurrenceOf ("## Offline renderer", false, false).upToFirstOccurrenceOf ("\n## ", false, false);
    juce::StringArray quoted;
    // Empty lines get no indent, so the README needs no trailing spaces.
    for (const auto& line : linesOf (help.out))
        quoted.add (line.isEmpty() ? line : "    " + line);
    // The added newline makes the last line match as a whole; without it, a longer line in the
    // README would pass too.
    EXPECT_TRUE (section.contains (quoted.joinIntoString ("\n") + "\n")) << "README's renderer section lacks:\n" << help.out;
}
