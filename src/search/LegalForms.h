#pragma once

#include <span>
#include <string_view>

// The legal-form words of Japanese organisation names, each with the short forms and readings
// that stand for it in names and in half-width readings. Searching treats every one of them as
// absent, so "株式会社 日立" and "日立（株）" find the same establishments.
struct LegalForm {
    std::string_view Word;
    std::span<const std::string_view> Forms;
};

// The table, as written (before folding).
std::span<const LegalForm> LegalForms();
