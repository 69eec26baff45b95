// Writes the fuzzers' starting inputs, all made by our own code:
//   make_seeds <folder>   ->  <folder>/state, <folder>/wav, <folder>/preset
#include "FuzzSupport.h"

#include <BinaryData.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Creates the folder on demand and replaces a file of the same name, so a rerun overwrites earlier
// seeds.
void write (const juce::File& folder, const juce::String& name, const void* data, size_t size)
{
    folder.createDirectory();
    folder.getChildFile (name).replaceWithData (data, size);
}

// The byte count leaves out the terminating null, so the file holds the text alone.
void write (const juce::File& folder, const juce::String& name, const juce::String& text)
{
    write (folder, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Sets every parameter to a range end or a random value.
void scramble (OrvexPlateProcessor& p, juce::Random& random)
{
    for (auto* parameter : p.getParameters())
    {
        // Values are normalised, so 0 and 1 are the range ends. Each is picked about one time in
        // three, and otherwise a random value is drawn.
        const int pick = random.nextInt (3);
        parameter->setValueNotifyingHost (pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat());
    }
}

// Saving comes before scrambling, so state0 holds the values p arrives with, and state1 to state3
// follow one, two and three scrambles. The last scramble is not saved here but sets the values
// presetSeeds starts from.
void stateSeeds (OrvexPlateProcessor& p, const juce::File& folder, juce::Random& random)
{
    for (int i = 0; i < 4; ++i)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        if (block.isEmpty()) // a processor that saves nothing yet: the tree as the framework would
            juce::AudioProcessor::copyXmlToBinary (*p.parameters.copyState().createXml(), block);
        write (folder, "state" + juce::String (i), block.getData(), block.getSize());
        scramble (p, random);
    }
    // A well-formed binary block whose XML root is named other and carries no parameters.
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("other"), foreign);
    write (folder, "foreign", foreign.getData(), foreign.getSize());
}

void presetSeeds (OrvexPlateProcessor& p, const juce::File& folder, juce::Random& random)
{
    for (int i = 0; i < 4; ++i)
    {
        auto xml = p.parameters.copyState().createXml();
        write (folder, "preset" + juce::String (i), xml->toString());
        scramble (p, random);
    }
}

void wavSeeds (const juce::File& folder, juce::Random& random)
{
    struct Format
    {
        double rate;
        int channels, bits;
    };
    const Format formats[] = { { 44100.0, 2, 16 }, { 48000.0, 2, 24 }, { 96000.0, 2, 32 }, { 22050.0, 1, 16 }, { 192000.0, 2, 8 } };
    juce::WavAudioFormat wav;
    for (const auto& f : formats)
    {
        juce::MemoryBlock bytes;
        {
            // The inner scope destroys the writer, which completes the WAV header in bytes before
            // they go to disk.
            auto* stream = new juce::MemoryOutputStream (bytes, false);
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, f.rate, (unsigned) f.channels, f.bits, {}, 0));
            if (writer == nullptr)
            {
                // Without a writer the stream still belongs to this function, and the format gets
                // no seed.
                delete stream;
                continue;
            }
            // Noise under a decaying envelope, whose peak falls from 1 to about 0.37 at sample 50
            // and 0.0025 at sample 299.
            juce::AudioBuffer<float> noise (f.channels, 300);
            for (int ch = 0; ch < f.channels; ++ch)
                for (int i = 0; i < noise.getNumSamples(); ++i)
                    noise.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-0.02f * (float) i));
            writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
        }
        write (folder, juce::String (f.rate) + "_" + juce::String (f.channels) + "ch_" + juce::String (f.bits), bytes.getData(), bytes.getSize());
    }
    // The head of an embedded recording: its real header and first samples.
    write (folder, "embedded_head", BinaryData::EMT_2_sec_wav, (size_t) juce::jmin (4096, BinaryData::EMT_2_sec_wavSize));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // The fixed seed makes the random draws repeatable. One generator feeds all three calls in
    // turn, so reordering them or drawing more numbers in one changes the later seeds.
    juce::Random random (7);
    auto& p = FuzzSupport::processor();
    stateSeeds (p, root.getChildFile ("state"), random);
    presetSeeds (p, root.getChildFile ("preset"), random);
    wavSeeds (root.getChildFile ("wav"), random);
    return 0;
}
