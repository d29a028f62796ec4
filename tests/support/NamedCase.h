#pragma once

#include <ostream>
#include <string>

// The first member of a table row: its name, which names the generated test and stands for the
// row in failure messages. A row type derives from it and stays an aggregate:
//     struct LineCase : NamedCase { const char* Text; };  ...  LineCase{"Empty", ""}
struct NamedCase {
    const char* Name;

    // GoogleTest prints a row through this, found by argument-dependent lookup.
    friend std::ostream& operator<<(std::ostream& out, const NamedCase& row) { return out << row.Name; }
};

// The name generator for INSTANTIATE_TEST_SUITE_P: each test is named after its row.
struct CaseName {
    template <typename TestParamInfo> std::string operator()(const TestParamInfo& info) const {
        return info.param.Name;
    }
};
