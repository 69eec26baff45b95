#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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

    // The impulse-response bank: [plate][time] entries of one channel each, at the rate
    // fs / rateFactor. Sized and zeroed by the constructor, refilled by every prepareToPlay.
    ImpulseResponseBank irBankLeft;
    ImpulseResponseBank irBankRight;

    // Decodes all 35 embedded recordings into the bank (ImpulseResponseBank.cpp). The overload
    // spreads the decoding over numThreads threads, all joined before it returns.
    void fill_IRs();
    void fill_IRs (int numThreads);

    // Decodes one WAV recording into two bank entries at the current rate; sets rateFactor.
    // A recording that does not decode leaves both entries and rateFactor as they were.
    template <typename Data, typename Size>
    void load_ir (Data data, Size size, ImpulseResponse& left, ImpulseResponse& right);

    friend struct ImpulseResponseBankProbe; // test and benchmark access to the bank

    // The bank holds responses at fs / rateFactor; 0 until the first prepareToPlay.
    double rateFactor = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPluginAudioProcessor)
};
