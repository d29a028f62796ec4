#pragma once

#include <string>

#include "datastore/DataLocation.h"

// Where the list of ordinary postal codes lies for a data location: KEN_ALL.CSV or
// utf_ken_all.csv in the user's data folder when the location has one and the list is there,
// else beside the business list. Empty when there is none.
std::string AddressListPath(const DataLocation& location);

// The folder for the index of that list: the folder that holds the location's cache folder (the
// program's data folder where it can be written, else the user's cache folder of the program).
// Throws EFOpenError with the location's problem when the user's folders cannot be trusted.
std::string AddressIndexFolder(const DataLocation& location);
