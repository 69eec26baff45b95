#pragma once

#include "dsp/Convolution.h"
#include "dsp/Crossfade.h"
#include "dsp/Delay.h"
#include "dsp/Drive.h"
#include "dsp/Gain.h"
#include "dsp/Mix.h"
#include "dsp/PreDelay.h"
#include "dsp/SVF.h"
#include "dsp/StereoSample.h"
#include "dsp/Vibrato.h"
#include "dsp/Width.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/PresetManager.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class AudioPluginAudioProcessor : public juce::AudioProcessor
{
public:
    // One channel of one impulse response: 690 partitions of 512 samples, in time order.
    using ImpulseResponse = std::array<std::array<float, 512>, 690>;
    using ImpulseResponseBank = std::vector<std::vector<ImpulseResponse>>;

    static constexpr int numPlates = 5;
    static constexpr int numTimes = 7;

    AudioPluginAudioProcessor();
    ~AudioPluginAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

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

    juce::AudioProcessorValueTreeState parameters;

    // Peak level of the latest block in dBFS (left, right), floor -100; written by
    // the audio thread once per block, read by the editor's meters.
    std::array<std::atomic<float>, 2> inputLevel { 0.0f, 0.0f };
    std::array<std::atomic<float>, 2> outputLevel { 0.0f, 0.0f };

private:
    friend struct EngineTestAccess;

    // Raw parameter values, read once per block by the audio thread.
    std::atomic<float>* bypassValue = nullptr;
    std::atomic<float>* modulateValue = nullptr;
    std::atomic<float>* driveValue = nullptr;
    std::atomic<float>* widthValue = nullptr;
    std::atomic<float>* plateValue = nullptr;
    std::atomic<float>* preDelayValue = nullptr;
    std::atomic<float>* lowpassValue = nullptr;
    std::atomic<float>* highpassValue = nullptr;
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* timeValue = nullptr;
    std::atomic<float>* inputGainValue = nullptr;
    std::atomic<float>* outputGainValue = nullptr;

    // Impulse-response switching: the selected bank entry, staged for loading
    // into the convolvers a few partitions at a time (ImpulseResponseSwitching.cpp).
    int loadCounter = 0;
    ImpulseResponse irStagingLeft {};
    ImpulseResponse irStagingRight {};

    // The impulse-response bank: [plate][time] entries of one channel each, at the rate
    // fs / rateFactor. Sized and zeroed by the constructor, refilled by every prepareToPlay.
    ImpulseResponseBank irBankLeft;
    ImpulseResponseBank irBankRight;

    // The reverb core: the first four partitions of the response in the heads,
    // the rest in the tails.
    Convolution<float, 512, 4> headLeft;
    Convolution<float, 512, 4> headRight;
    Convolution<float, 512, 686> tailLeft;
    Convolution<float, 512, 686> tailRight;
    // The tails run half a block out of phase with the heads: the same output,
    // with the block-end transforms of heads and tails in different callbacks.
    static constexpr std::size_t tailBlockPhase = 256;

    // The stages around the convolution (SignalChain.cpp).
    SVF<StereoSample, 2, FilterType::lowpass, false> lowpassFilter;
    SVF<StereoSample, 2, FilterType::highpass, false> highpassFilter;
    Gain inputGain;
    Gain outputGain;
    Delay tailAlignDelay;
    Delay dryDelay;
    PreDelay preDelay;
    Mix mix;
    Vibrato vibrato;
    Drive drive;
    Width width;
    int selectedTime = -1;
    int selectedPlate = -1;
    Crossfade bypassCrossfade;

public:
    // Factory and user presets and the current preset name; saved with the state.
    Utilities::PresetManager presetManager { parameters };

private:
    // High-rate path: from 80 kHz the core runs on every rateFactor-th host
    // sample, at the bank's rate, between two band limits at its Nyquist frequency.
    std::uint64_t decimationCounter = 0;
    // The bank holds responses at fs / rateFactor; 0 until the first prepareToPlay.
    double rateFactor = 0.0;
    SVF<StereoSample, 16, FilterType::lowpass, false> antiAliasFilter;
    SVF<StereoSample, 16, FilterType::lowpass, false> antiImageFilter;

    // Decodes all 35 embedded recordings into the bank (ImpulseResponseBank.cpp). The overload
    // spreads the decoding over numThreads threads, all joined before it returns.
    void fill_IRs();
    void fill_IRs (int numThreads);

    // Decodes one WAV recording into two bank entries at the current rate; sets rateFactor.
    // A recording that does not decode leaves both entries and rateFactor as they were.
    template <typename Data, typename Size>
    void load_ir (Data data, Size size, ImpulseResponse& left, ImpulseResponse& right);

    friend struct ImpulseResponseBankProbe; // test and benchmark access to the bank

    // Per block: compares the "Plate" and "Time" selection with the staged one,
    // copies a new entry and advances the staged loading by numSamples ticks.
    void switch_ir (int numSamples) noexcept;
    void loadPartition (int partition) noexcept;

    // How the reverb core runs at the current rate (SignalChain.cpp).
    struct CoreRate
    {
        std::uint64_t factor = 1; // host samples per core sample
        double rate = 0.0;        // the bank's rate
        float gain = 1.0f;        // applied to the core's output
    };
    CoreRate coreRate() const noexcept;

    void setBlockTargets (double sampleRate, double coreSampleRate) noexcept;
    // The chain runs over chunks of up to chunkSize samples (SignalChain.cpp).
    static constexpr int chunkSize = 64;
    StereoSample coreSample (StereoSample h, const CoreRate&) noexcept;
    void processChunk (StereoSample* samples, int numSamples, const CoreRate&) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPluginAudioProcessor)
};
