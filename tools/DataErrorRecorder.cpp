/*
 * Answers the data store with the product name as title and prints its error boxes, caption first.
 */
#include "DataErrorRecorder.h"

#include <iostream>

#include "Version.h"

std::string DataErrorRecorder::Title() const {
    return Version::ProductName;
}

void DataErrorRecorder::ShowErrorBox(ReportOwner, const std::string& textUtf8, const std::string& captionUtf8) {
    std::cerr << captionUtf8 << '\n' << textUtf8 << std::endl;
}
