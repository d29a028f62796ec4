#pragma once

#include <string>

#include "Answer.h"
#include "LookupSession.h"
#include "labels/CustomerBarcode.h"

// The customer barcode of a code and an address for the tool. A code that the establishment list
// holds is an establishment's (or post-office box's) own code, whose barcode is the code alone.
// The address is split after its town area by the list of ordinary codes where it knows the town
// and is not the bundled sample, else before its first numeral.
namespace BarcodeAnswers {

CustomerBarcode Make(LookupSession& session, const std::string& code, const std::string& address);

// The answer for the batch and the text output: one item (code, address_number, symbols separated
// by blanks, reason, split: how the address was split); text shows the symbols, or the reason where there is no
// barcode. JSON gives the item as the object that Json() writes.
Answer ToAnswer(const CustomerBarcode& barcode, const std::string& code, const std::string& address);

// {"code":…,"address_number":…,"symbols":["STC",…,"SPC"]|null,"reason":…|null,
// "split":"town-list"|"first-numeral"|null} on one line.
std::string Json(const CustomerBarcode& barcode, const std::string& code);

// For a person: that the address was split before its first numeral, not by the list of ordinary
// codes (Japanese and English); empty otherwise.
std::string SplitNote(const CustomerBarcode& barcode);

} // namespace BarcodeAnswers
