#include "plugin/OrvexPlateProcessor.h"

#include "editor/OrvexPlateEditor.h"
#include "plugin/ParameterLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float floor = OrvexPlateProcessor::levelFloor;

// Peak of one channel in dBFS; a buffer flagged clear or empty is at the floor.
float peakLevel (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    const int numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() == 0 || numSamples == 0 || buffer.hasBeenCleared())
        return floor;

    const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (channel), numSamples);
    const float peak = std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
    if (! (peak > 0.0f))
        return floor;
    return std::clamp (20.0f * std::log10 (peak), floor, 200.0f);
}

void publishLevels (const juce::AudioBuffer<float>& buffer, std::array<std::atomic<float>, 2>& levels) noexcept
{
    const int right = buffer.getNumChannels() >= 2 ? 1 : 0;
    levels[0].exchange (peakLevel (buffer, 0));
    levels[1].exchange (peakLevel (buffer, right));
}
} // namespace

OrvexPlateProcessor::OrvexPlateProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, parameterTreeType, createParameterLayout())
{
    for (const auto& s : orvex::parameterTable)
        rawValues[(size_t) s.parameter] = parameters.getRawParameterValue (s.id);
    for (const auto selection : { orvex::Parameter::plate, orvex::Parameter::time })
        parameters.addParameterListener (orvex::spec (selection).id, this);
}

OrvexPlateProcessor::~OrvexPlateProcessor()
{
    for (const auto selection : { orvex::Parameter::plate, orvex::Parameter::time })
        parameters.removeParameterListener (orvex::spec (selection).id, this);
}

void OrvexPlateProcessor::parameterChanged (const juce::String&, float)
{
    // Hosts restore a project's state after preparing: its selection plays from the first
    // sample. Once audio runs, the engine's loader takes over (selections only coalesce there).
    // A Time between the steps is left to the engine, which makes it once Time rests: a drag
    // of the knob before audio starts would otherwise make every time it passes.
    // (Hosts also call this from the audio thread, with automation: the cheap tests first.)
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (restoringState || ! beforeFirstBlock() || messages == nullptr || ! messages->isThisTheMessageThread())
        return;
    const auto values = currentValues();
    if (orvex::catalogue::stepAt (orvex::catalogue::decayCentiseconds (values[orvex::Parameter::time])) >= 0)
        reverb->preload (values);
}

const juce::String OrvexPlateProcessor::getName() const { return JucePlugin_Name; }

orvex::ParameterValues OrvexPlateProcessor::currentValues() const noexcept
{
    orvex::ParameterValues values;
    for (size_t i = 0; i < rawValues.size(); ++i)
        values.values[i] = rawValues[i]->load (std::memory_order_relaxed);
    return values;
}

void OrvexPlateProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Direct callers (tests, the renderer) get the rate reported as hosts set it.
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    reverb->prepare (sampleRate, maximumBlockSize);
    reverb->setBlockTargets (currentValues());
    blocksAtPrepare = (std::int64_t) blocksProcessed.load();
    setLatencySamples (reverb->latencySamples());
}

void OrvexPlateProcessor::releaseResources()
{
    reverb->reset();
    for (auto* levels : { &inputLevel, &outputLevel })
        for (auto& level : *levels)
            level = levelFloor;
}

void OrvexPlateProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, currentValues());
}

void OrvexPlateProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    auto values = currentValues();
    values[orvex::Parameter::bypass] = 1.0f;
    process (buffer, values);
}

void OrvexPlateProcessor::process (juce::AudioBuffer<float>& buffer, const orvex::ParameterValues& values) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    reverb->setOffline (isNonRealtime());

    publishLevels (buffer, inputLevel);

    const int numChannels = buffer.getNumChannels();
    if (numChannels > 0)
    {
        // A one-channel buffer is read as both sides; the right result is written last.
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (numChannels >= 2 ? 1 : 0);
        reverb->process (left, right, buffer.getNumSamples(), values);
    }

    publishLevels (buffer, outputLevel);
    blocksProcessed.fetch_add (1, std::memory_order_relaxed);
}

// One value for every selection: JUCE cannot tell a host that the tail changed.
double OrvexPlateProcessor::getTailLengthSeconds() const { return orvex::ReverbEngine::tailSeconds(); }
bool OrvexPlateProcessor::acceptsMidi() const { return false; }
bool OrvexPlateProcessor::producesMidi() const { return false; }
bool OrvexPlateProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* OrvexPlateProcessor::createEditor() { return new OrvexPlateEditor (*this); }

bool OrvexPlateProcessor::hasEditor() const { return true; }

int OrvexPlateProcessor::getNumPrograms() { return 1; }
int OrvexPlateProcessor::getCurrentProgram() { return 0; }
void OrvexPlateProcessor::setCurrentProgram (int) {}
const juce::String OrvexPlateProcessor::getProgramName (int) { return {}; }
void OrvexPlateProcessor::changeProgramName (int, const juce::String&) {}

bool OrvexPlateProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new OrvexPlateProcessor(); }
