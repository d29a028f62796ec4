/*
 * Turns a postal code and an address into the symbols of a customer barcode, and symbols into bars
 * and readable names. Make checks the code, lets the split find the end of the town area, reduces
 * the rest to an address number and hands both to BarcodeSymbols; a refusal leaves Symbols empty
 * and sets Reason. The numeric value of a BarcodeSymbol is both its index into the two tables and
 * its check value, so the enum, Names and Patterns must keep one order.
 */
#include "labels/CustomerBarcode.h"

#include <cstddef>

#include "labels/AddressNumber.h"
#include "platform/PostalCode.h"

namespace {

constexpr std::size_t AddressSymbols = 13;
constexpr int CheckModulus = 19;

constexpr std::array<std::string_view, 21> Names{"0",   "1",   "2",   "3",   "4",   "5",   "6",
                                                 "7",   "8",   "9",   "-",   "CC1", "CC2", "CC3",
                                                 "CC4", "CC5", "CC6", "CC7", "CC8", "STC", "SPC"};

// L long, U upper half-long, D lower half-long, T timing; one row per symbol in the enum's order.
constexpr std::array<std::string_view, 21> Patterns{"LTT", "LLT", "LDU", "DLU", "LUD", "LTL", "DUL",
                                                    "ULD", "UDL", "TLL", "TLT", "DUT", "DTU", "UDT",
                                                    "TDU", "UTD", "TUD", "TTL", "LLL", "LD",  "DL"};

BarcodeSymbol Digit(char c) {
    return static_cast<BarcodeSymbol>(c - '0');
}

void AppendAddressCharacter(std::vector<BarcodeSymbol>& out, char c) {
    if (c >= '0' && c <= '9') {
        out.push_back(Digit(c));
    } else if (c >= 'A' && c <= 'Z') {
        // A–J, K–T and U–Z are CC1, CC2 and CC3 with the letter's place in its group.
        const int index = c - 'A';
        // M has index 12, which gives CC2 and then the digit 2.
        out.push_back(static_cast<BarcodeSymbol>(static_cast<int>(BarcodeSymbol::CC1) + index / 10));
        out.push_back(static_cast<BarcodeSymbol>(index % 10));
    } else {
        out.push_back(BarcodeSymbol::Hyphen);
    }
}

} // namespace

std::string_view SymbolName(BarcodeSymbol symbol) {
    return Names[static_cast<std::size_t>(symbol)];
}

std::vector<Bar> BarsOf(BarcodeSymbol symbol) {
    std::vector<Bar> bars;
    for (const char c : Patterns[static_cast<std::size_t>(symbol)]) {
        bars.push_back(c == 'L' ? Bar::Long : c == 'U' ? Bar::Upper : c == 'D' ? Bar::Lower : Bar::Timing);
    }
    return bars;
}

std::vector<BarcodeSymbol> BarcodeSymbols(std::string_view code, std::string_view addressNumber) {
    std::vector<BarcodeSymbol> data;
    for (const char c : code) {
        data.push_back(Digit(c));
    }
    std::vector<BarcodeSymbol> address;
    for (const char c : addressNumber) {
        AppendAddressCharacter(address, c);
    }
    // Pads or cuts to 13 symbols before the sum is taken, because each CC4 adds 14 to it.
    address.resize(AddressSymbols, BarcodeSymbol::CC4);
    data.insert(data.end(), address.begin(), address.end());
    int sum = 0;
    for (const BarcodeSymbol symbol : data) {
        sum += static_cast<int>(symbol);
    }
    // For code 1000013 without an address number the sum is 5 + 13 × 14 = 187, which leaves 16, so
    // the check digit is 3 and the total 190 = 10 × 19. The outer remainder turns 19 into 0 when
    // the sum is already a multiple; 19 itself would be Start. Start and Stop go in afterwards, as
    // their values must not be counted.
    data.push_back(static_cast<BarcodeSymbol>((CheckModulus - sum % CheckModulus) % CheckModulus));
    data.insert(data.begin(), BarcodeSymbol::Start);
    data.push_back(BarcodeSymbol::Stop);
    return data;
}

CustomerBarcode CustomerBarcodeMaker::Make(std::string_view code, std::string_view address, CodeKind kind) const {
    CustomerBarcode barcode;
    barcode.Code = PostalCode::SevenDigits(code);
    if (barcode.Code.empty()) {
        barcode.Reason = "郵便番号が 7 けたの数字ではないため、バーコードを付けられません。";
        return barcode;
    }
    // Tested before the 00 ending, so an establishment's own code may end in 00.
    if (kind == CodeKind::Individual) {
        barcode.Symbols = BarcodeSymbols(barcode.Code, {});
        return barcode;
    }
    if (barcode.Code.ends_with("00")) {
        barcode.Reason = "下 2 けたが 00 の郵便番号（市区町村の代表の番号）にはバーコードを付けません。"
                         "町域まで正しい郵便番号を確かめてください。";
        return barcode;
    }
    const std::optional<TownAreaEnd> townEnd = split_.TownEnd(address);
    if (!townEnd) {
        barcode.Reason = "住所を町域とそれ以降（番地など）に分けられないため、バーコードを付けられません。"
                         "番地まで書かれているか確かめてください。";
        return barcode;
    }
    barcode.AddressNumber = AddressNumber(address.substr(townEnd->Offset));
    barcode.Split = townEnd->Way;
    barcode.Symbols = BarcodeSymbols(barcode.Code, barcode.AddressNumber);
    return barcode;
}
