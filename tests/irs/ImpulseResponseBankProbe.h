#pragma once

#include "engine/ImpulseResponseBank.h"
#include "plugin/OrvexPlateProcessor.h"

// The bank as tests and benchmarks reach it: the one a prepared processor reads, and a
// loader of single recordings that keeps the rate factor the way the bank sets it.
struct ImpulseResponseBankProbe
{
    using Response = orvex::Response;
    using Bank = orvex::ImpulseResponseBank;

    static const Bank* bankOf (const OrvexPlateProcessor& p) { return p.engine().core().bank(); }

    // One recording at a time into an entry of the caller's, at a host rate: a recording
    // that decodes sets the rate factor, one that does not leaves everything alone.
    struct Loader
    {
        double hostRate = 0.0;
        double rateFactor = 0.0;

        void load (const char* data, int size, Response& entry)
        {
            const double factor = Bank::rateFactorFor (hostRate);
            if (Bank::decode (data, size, hostRate, factor, entry))
                rateFactor = factor;
        }
    };
};
