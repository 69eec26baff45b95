#pragma once

#include "CommandLine.h"

// Several inputs rendered into one folder (-o), several at a time: one combined
// progress bar on a terminal, a line per finished file, and a summary. A file that
// fails is reported and the others still render. Returns the exit status.
namespace Batch
{
int run (const CommandLine& commandLine);
}
