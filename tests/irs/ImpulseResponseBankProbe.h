#pragma once

#include "plugin/PluginProcessor.h"

// Reaches the processor's bank members for tests and benchmarks (a friend of the processor).
struct ImpulseResponseBankProbe
{
    using ImpulseResponse = AudioPluginAudioProcessor::ImpulseResponse;
    using Bank = AudioPluginAudioProcessor::ImpulseResponseBank;

    static const Bank& left (const AudioPluginAudioProcessor& p) { return p.irBankLeft; }
    static const Bank& right (const AudioPluginAudioProcessor& p) { return p.irBankRight; }
    static double& rateFactor (AudioPluginAudioProcessor& p) { return p.rateFactor; }

    static void loadIr (AudioPluginAudioProcessor& p, const char* data, int size, ImpulseResponse& l, ImpulseResponse& r)
    {
        p.load_ir (data, size, l, r);
    }

    static void fill (AudioPluginAudioProcessor& p, int numThreads) { p.fill_IRs (numThreads); }
};
