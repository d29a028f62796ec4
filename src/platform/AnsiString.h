#pragma once

#include <string>

// Text held as bytes in the ANSI code page (Windows code page 932). Every field, code, name and
// path that the data store keeps is one; comparisons are bytewise.
using AnsiString = std::string;
