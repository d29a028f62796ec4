#pragma once

#include <string>
#include <string_view>

// Checks text that comes from the command line or standard input before it is handed to the data
// store, which holds every name in code page 932.
namespace InputCheck {

// The empty text when the UTF-8 text is fit for the data store; otherwise what is wrong with it,
// in Japanese and English.
std::string Problem(std::string_view utf8);

} // namespace InputCheck
