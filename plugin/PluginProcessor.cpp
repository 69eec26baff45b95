#include "plugin/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "plugin/ParameterLayout.h"

AudioPluginAudioProcessor::AudioPluginAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, parameterTreeType, createParameterLayout())
{
    namespace id = ParameterIds;
    bypassValue = parameters.getRawParameterValue (id::bypass);
    modulateValue = parameters.getRawParameterValue (id::modulate);
    driveValue = parameters.getRawParameterValue (id::drive);
    widthValue = parameters.getRawParameterValue (id::width);
    plateValue = parameters.getRawParameterValue (id::plate);
    preDelayValue = parameters.getRawParameterValue (id::preDelay);
    lowpassValue = parameters.getRawParameterValue (id::lowpass);
    highpassValue = parameters.getRawParameterValue (id::highpass);
    mixValue = parameters.getRawParameterValue (id::mix);
    timeValue = parameters.getRawParameterValue (id::time);
    inputGainValue = parameters.getRawParameterValue (id::inputGain);
    outputGainValue = parameters.getRawParameterValue (id::outputGain);

    irBankLeft.resize (numPlates);
    irBankRight.resize (numPlates);
    for (int plate = 0; plate < numPlates; ++plate)
    {
        irBankLeft[(size_t) plate].resize (numTimes);   // value-initialised: all zeros
        irBankRight[(size_t) plate].resize (numTimes);
    }
}

AudioPluginAudioProcessor::~AudioPluginAudioProcessor() = default;

const juce::String AudioPluginAudioProcessor::getName() const { return JucePlugin_Name; }

void AudioPluginAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // The bank loader reads the rate back through getSampleRate(); hosts set it before
    // preparing, and this keeps it right for direct callers too.
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    const auto rate = static_cast<float> (sampleRate);

    headLeft.reset();
    headRight.reset();
    tailLeft.reset (tailBlockPhase);
    tailRight.reset (tailBlockPhase);

    lowpassFilter.sampleRate = rate;
    highpassFilter.sampleRate = rate;
    vibrato.lfo.sampleRate = rate;

    // One second of delay at the host rate; the core's lines (vibrato, tail
    // alignment) run at the bank rate, which is never higher.
    const auto oneSecond = static_cast<int> (sampleRate);
    vibrato.line.prepare (oneSecond);
    tailAlignDelay.prepare (oneSecond);
    dryDelay.prepare (oneSecond);
    preDelay.line.prepare (oneSecond);

    // The dry path is delayed by 1.5 ms to line up with the host's compensation.
    setLatencySamples (static_cast<int> (sampleRate * 0.001 * 1.5));

    drive.prepare (rate);

    antiAliasFilter.sampleRate = rate;
    antiImageFilter.sampleRate = rate;

    selectedTime = -1;
    selectedPlate = -1;

    fill_IRs();

    // The bank is now at the host rate divided by the rate factor. The LFO
    // runs with the reverb core at that rate, and from 80 kHz the core's input
    // and output are band-limited at its Nyquist frequency.
    const auto core = coreRate();
    vibrato.lfo.sampleRate = static_cast<float> (core.rate);
    antiAliasFilter.setCutoff (static_cast<float> (0.5 * core.rate));
    antiImageFilter.setCutoff (static_cast<float> (0.5 * core.rate));
}

void AudioPluginAudioProcessor::releaseResources()
{
    headLeft.reset();
    headRight.reset();
    tailLeft.reset (tailBlockPhase);
    tailRight.reset (tailBlockPhase);

    lowpassFilter.reset();
    highpassFilter.reset();

    vibrato.lfo.phase = 0.0f;

    vibrato.line.reset();
    tailAlignDelay.reset();
    dryDelay.reset();
    preDelay.line.reset();

    width.amount = { 0.0f, 0.0f };

    antiAliasFilter.reset();
    antiImageFilter.reset();

    drive.dcBlocker.reset();

    decimationCounter = 0;

    selectedTime = -1;
    selectedPlate = -1;
    loadCounter = 0;
}

double AudioPluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool AudioPluginAudioProcessor::acceptsMidi() const { return false; }
bool AudioPluginAudioProcessor::producesMidi() const { return false; }
bool AudioPluginAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* AudioPluginAudioProcessor::createEditor()
{
    return new AudioPluginAudioProcessorEditor (*this);
}

bool AudioPluginAudioProcessor::hasEditor() const { return true; }

int AudioPluginAudioProcessor::getNumPrograms() { return 1; }
int AudioPluginAudioProcessor::getCurrentProgram() { return 0; }
void AudioPluginAudioProcessor::setCurrentProgram (int) {}
const juce::String AudioPluginAudioProcessor::getProgramName (int) { return {}; }
void AudioPluginAudioProcessor::changeProgramName (int, const juce::String&) {}

bool AudioPluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new AudioPluginAudioProcessor(); }
