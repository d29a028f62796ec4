#pragma once

#include <string>

// One line of Japan Post's list in its 13-field form, as UTF-8 text, with the given fields; the
// others hold plausible values. Text fields are quoted, and quotes inside them doubled.
std::string ListRecord(const std::string& prefecture, const std::string& city, const std::string& town,
                       const std::string& detail, const std::string& name, const std::string& code,
                       const std::string& several = "0");
