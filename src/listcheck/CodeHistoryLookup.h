#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the kept editions of the establishments' list say of a code that is no longer in it: the
// edition it first went missing from and, when the same establishment (same name and address)
// shows under another code in a later edition, that code. The check is given one; the tool passes
// the one over the edition store beside the list, tests a small one of their own.
class CodeHistoryLookup {
public:
    struct Gone {
        // The date of the first edition without the code.
        int Year = 0;
        int Month = 0;
        int Day = 0;
        // The establishment's code in a later edition; empty when none is known.
        std::string NewCode;
    };

    virtual ~CodeHistoryLookup() = default;
    // Nothing when no kept edition had the code, or when the latest kept edition still has it.
    virtual std::optional<Gone> WhenGone(std::string_view code) const = 0;
};

// No editions kept: a gone code is only said to be gone.
class NoCodeHistory final : public CodeHistoryLookup {
public:
    std::optional<Gone> WhenGone(std::string_view) const override { return std::nullopt; }
};
