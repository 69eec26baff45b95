#include "plugin/PluginProcessor.h"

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

    // The dry path is delayed by 1.5 ms to line up with the host's compensation.
    setLatencySamples (static_cast<int> (sampleRate * 0.001 * 1.5));

    fill_IRs();
}

void AudioPluginAudioProcessor::releaseResources() {}

void AudioPluginAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

double AudioPluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool AudioPluginAudioProcessor::acceptsMidi() const { return false; }
bool AudioPluginAudioProcessor::producesMidi() const { return false; }
bool AudioPluginAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* AudioPluginAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool AudioPluginAudioProcessor::hasEditor() const { return true; }

int AudioPluginAudioProcessor::getNumPrograms() { return 1; }
int AudioPluginAudioProcessor::getCurrentProgram() { return 0; }
void AudioPluginAudioProcessor::setCurrentProgram (int) {}
const juce::String AudioPluginAudioProcessor::getProgramName (int) { return {}; }
void AudioPluginAudioProcessor::changeProgramName (int, const juce::String&) {}

void AudioPluginAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void AudioPluginAudioProcessor::setStateInformation (const void*, int) {}

bool AudioPluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new AudioPluginAudioProcessor(); }
