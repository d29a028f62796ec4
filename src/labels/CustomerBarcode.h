#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "labels/TownAreaSplit.h"

// One character of the customer barcode. The digits, the hyphen and CC1–CC8 carry their check
// values (0–18); the start and stop codes carry none.
enum class BarcodeSymbol : std::uint8_t {
    D0,
    D1,
    D2,
    D3,
    D4,
    D5,
    D6,
    D7,
    D8,
    D9,
    Hyphen,
    CC1,
    CC2,
    CC3,
    CC4,
    CC5,
    CC6,
    CC7,
    CC8,
    Start,
    Stop
};

// The four bars: full height, upper half-long, lower half-long, and the short timing bar.
enum class Bar : std::uint8_t { Long, Upper, Lower, Timing };

// The name a person reads: "0"–"9", "-", "CC1"–"CC8", "STC", "SPC".
std::string_view SymbolName(BarcodeSymbol symbol);
// The bars of a symbol, left to right: three for a character, two for the start and stop codes.
std::vector<Bar> BarsOf(BarcodeSymbol symbol);

// The symbols from the start code to the stop code: the 7 digits of the code, 13 symbols of the
// address number (a letter is a control code and a digit; short numbers are padded with CC4, long
// ones cut at 13, so a letter's control code may stand alone in the 13th place), and the check
// digit that makes the sum of the check values a multiple of 19. The code is 7 ASCII digits and
// the address number holds only digits, hyphens and capital letters.
std::vector<BarcodeSymbol> BarcodeSymbols(std::string_view code, std::string_view addressNumber);
// Every barcode has this many symbols, start and stop codes included.
constexpr std::size_t BarcodeSymbolCount = 23;

// Whose code a label carries: an area of an address, or an establishment's (or post-office box's)
// own code, whose barcode holds the code alone.
enum class CodeKind { Area, Individual };

// A label's barcode, or the reason it has none (Japanese, for the person).
struct CustomerBarcode {
    std::string Code;
    std::string AddressNumber;
    std::vector<BarcodeSymbol> Symbols;
    std::string Reason;
    // How the address was split for its number; none for an establishment's code or no barcode.
    std::optional<SplitWay> Split;
};

// Makes the barcode of a code and an address, splitting the address after its town area.
class CustomerBarcodeMaker {
public:
    explicit CustomerBarcodeMaker(const TownAreaSplit& split) : split_(split) {}

    // The code is read as PostalCode reads one; the address is UTF-8.
    CustomerBarcode Make(std::string_view code, std::string_view address, CodeKind kind) const;

private:
    const TownAreaSplit& split_;
};
