/*
 * Recognises a bundled list by its content: ListMark reduces the bytes to a mark, which is looked
 * up among those compiled in.
 */
#include "listupdate/BundledSamples.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "listupdate/AboutText.h"

namespace BundledSamples {
namespace {

constexpr std::string_view Marks[] = {
#include "SampleMarks.inc"
};

} // namespace

bool IsSample(std::string_view listBytes) {
    return std::find(std::begin(Marks), std::end(Marks), ListMark(listBytes)) != std::end(Marks);
}

} // namespace BundledSamples
