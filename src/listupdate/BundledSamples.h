#pragma once

#include <string_view>

// The sample lists that ship in data/ beside the program (JIGYOSYO.CSV and KEN_ALL.CSV of made-up
// places), told by their content as it was when the program was built: a sample is never one of
// Japan Post's editions, whatever about.dat says or a file's time.
namespace BundledSamples {

bool IsSample(std::string_view listBytes);

} // namespace BundledSamples
