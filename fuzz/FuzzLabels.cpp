// Fuzzes the customer barcode from an address: the input is an address in any bytes. It is split
// after its town area, its address number extracted and barcoded, its building cut off, and it is
// read as a label row handed to the drawing helper. Besides the sanitizers' findings, these stop
// it: a split outside the address, an address number holding anything but digits, capital letters
// and single hyphens inside, a barcode of another length or whose check values do not add up to a
// multiple of 19, and a label row that does not read back as written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "labels/AddressNumber.h"
#include "labels/CustomerBarcode.h"
#include "labels/LabelRecord.h"
#include "labels/LabelRowText.h"
#include "labels/TownAreaSplit.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void CheckNumber(const std::string& number) {
    Check(number.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-") == std::string::npos, "number characters");
    Check(number.empty() || (number.front() != '-' && number.back() != '-'), "hyphen at an end");
    Check(number.find("--") == std::string::npos, "hyphens not merged");
}

void CheckBarcode(const std::vector<BarcodeSymbol>& symbols) {
    Check(symbols.size() == BarcodeSymbolCount, "barcode length");
    Check(symbols.front() == BarcodeSymbol::Start && symbols.back() == BarcodeSymbol::Stop, "start and stop");
    int sum = 0;
    for (std::size_t i = 1; i + 1 < symbols.size(); ++i) {
        Check(symbols[i] < BarcodeSymbol::Start, "start or stop inside");
        sum += static_cast<int>(symbols[i]);
    }
    Check(sum % 19 == 0, "check digit");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    const PlainTownAreaSplit split;
    const std::optional<TownAreaEnd> end = split.TownEnd(address);
    Check(!end || end->Offset <= address.size(), "split inside the address");

    const std::string number = AddressNumber(address);
    CheckNumber(number);
    CheckBarcode(BarcodeSymbols("1000013", number));

    const CustomerBarcode barcode = CustomerBarcodeMaker(split).Make("100-0013", address, CodeKind::Area);
    Check(barcode.Symbols.empty() != barcode.Reason.empty(), "either a barcode or a reason");
    if (!barcode.Symbols.empty()) {
        CheckBarcode(barcode.Symbols);
    }

    const auto [street, building] = SplitBuilding(address);
    Check(street.size() + building.size() <= address.size(), "building split grows the address");

    LabelRecord label{"100-0013", std::string(address), std::string(building), std::string(street), "", barcode};
    const std::optional<LabelRecord> back = ParseLabelRow(LabelRowLine(label));
    Check(back.has_value() && back->Barcode.Symbols == barcode.Symbols, "label row round trip");
    ParseLabelRow(address);
    return 0;
}
