#pragma once

#include "engine/ReverbEngine.h"
#include "catalogue/ParameterTable.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// The host adapter: the host's parameters, saved state, presets, editor and level
// meters around the reverb engine, which does all the sound.
class OrvexPlateProcessor : public juce::AudioProcessor,
                            private juce::AudioProcessorValueTreeState::Listener
{
public:
    OrvexPlateProcessor();
    ~OrvexPlateProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    // The host's own bypass: the same glide as the "Bypass" parameter, to the input
    // delayed by the reported latency.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The parameters' current plain values, as the engine reads them per block.
    orvex::ParameterValues currentValues() const noexcept;

    const orvex::ReverbEngine& engine() const noexcept { return *reverb; }

    juce::AudioProcessorValueTreeState parameters;

    // Peak level of the latest block in dBFS (left, right); written by the audio thread
    // once per block, read by the editor's meters. At the floor until audio runs, and
    // again once the host stops it.
    static constexpr float levelFloor = -100.0f;
    std::array<std::atomic<float>, 2> inputLevel { levelFloor, levelFloor };
    std::array<std::atomic<float>, 2> outputLevel { levelFloor, levelFloor };
    // Blocks processed so far; the editor's meters fall to the floor when it stops moving.
    std::atomic<std::uint32_t> blocksProcessed { 0 };

    // Factory and user presets and the current preset name; saved with the state.
    orvex::PresetManager presetManager { parameters };

private:
    void process (juce::AudioBuffer<float>&, const orvex::ParameterValues&) noexcept;
    // A Plate or Time chosen on the message thread before audio starts (a restored
    // state, a preset, a click) is decoded there, so that playback starts on it.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Prepared, and no block processed since: a selection made now must play from the first sample.
    bool beforeFirstBlock() const noexcept { return blocksAtPrepare.load() == (std::int64_t) blocksProcessed.load(); }

    // blocksProcessed when the engine was last prepared; -1 before.
    std::atomic<std::int64_t> blocksAtPrepare { -1 };
    // While a state is restored its selection is decoded once, at the end, not value by value.
    bool restoringState = false;

    // The host's value of each parameter, in table order.
    std::array<std::atomic<float>*, orvex::numParameters> rawValues {};

    std::unique_ptr<orvex::ReverbEngine> reverb = std::make_unique<orvex::ReverbEngine>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvexPlateProcessor)
};
