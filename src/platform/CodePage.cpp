#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iconv.h>
#include <unistd.h>

#include "platform/Utf8.h"

namespace CodePage {
namespace {

// One conversion direction, opened once per thread and reset before each use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input. At an input sequence that cannot be converted, asks skip() how
    // many input bytes to drop and writes the replacement instead; skip() returning 0 makes the
    // conversion stop and report failure.
    template <typename Skip>
    bool Convert(std::string_view input, std::string& output, std::string_view replacement, Skip skip) const {
        output.clear();
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            return false;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        output.resize(input.size() * 2 + 16);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t written = 0;
        while (inLeft > 0) {
            char* out = output.data() + written;
            std::size_t outLeft = output.size() - written;
            const std::size_t result = iconv(cd_, &in, &inLeft, &out, &outLeft);
            written = output.size() - outLeft;
            if (result != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                output.resize(output.size() * 2);
                continue;
            }
            const std::size_t drop = std::min(skip(std::string_view(in, inLeft)), inLeft);
            if (drop == 0) {
                return false;
            }
            // The buffer only ever grows by doubling, so a text of nothing but replaced characters
            // still converts in time linear in its length.
            if (output.size() - written < replacement.size()) {
                output.resize(output.size() * 2 + replacement.size());
            }
            std::copy(replacement.begin(), replacement.end(), output.begin() + static_cast<std::ptrdiff_t>(written));
            written += replacement.size();
            in += drop;
            inLeft -= drop;
        }
        output.resize(written);
        return true;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 character at the start of the text, 1 for a byte that starts none.
std::size_t Utf8SequenceLength(std::string_view text) {
    const std::size_t length = Utf8::Decode(text).Length;
    return length == 0 ? 1 : length;
}

// Length of the UTF-16 unit or surrogate pair at the start of the text.
template <bool BigEndian> std::size_t Utf16SequenceLength(std::string_view text) {
    if (text.size() < 4) {
        return text.size() < 2 ? text.size() : 2;
    }
    // A high surrogate takes its low one along; one without it is a unit alone.
    const auto high = static_cast<unsigned char>(text[BigEndian ? 0 : 1]);
    const auto next = static_cast<unsigned char>(text[BigEndian ? 2 : 3]);
    return (high & 0xFC) == 0xD8 && (next & 0xFC) == 0xDC ? 4 : 2;
}

// The converters a thread has opened. Those of the main thread stay open, so conversions keep working
// in destructors that run while the program exits; those of any other thread are closed when it ends.
class ThreadConverters {
public:
    ThreadConverters() = default;
    ~ThreadConverters() {
        if (::gettid() != ::getpid()) {
            for (const Converter* converter : open_) {
                delete converter;
            }
        }
    }
    ThreadConverters(const ThreadConverters&) = delete;
    ThreadConverters& operator=(const ThreadConverters&) = delete;

    const Converter& Get(std::size_t slot, const char* to, const char* from) {
        if (!open_[slot]) {
            open_[slot] = new Converter(to, from);
        }
        return *open_[slot];
    }

private:
    std::array<const Converter*, 4> open_{};
};

thread_local ThreadConverters Converters;

const Converter& FromAnsi() {
    return Converters.Get(0, "UTF-8", "CP932");
}
const Converter& FromUtf8() {
    return Converters.Get(1, "CP932", "UTF-8");
}
const Converter& FromUtf16Le() {
    return Converters.Get(2, "CP932", "UTF-16LE");
}
const Converter& FromUtf16Be() {
    return Converters.Get(3, "CP932", "UTF-16BE");
}


constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

} // namespace

std::string AnsiToUtf8(std::string_view ansi) {
    std::string result;
    // A lead byte without its trail byte, or an undefined code, becomes U+FFFD and costs one byte.
    FromAnsi().Convert(ansi, result, ReplacementCharacter, [](std::string_view) { return std::size_t{1}; });
    return result;
}

AnsiString Utf8ToAnsi(std::string_view utf8) {
    std::string result;
    FromUtf8().Convert(utf8, result, "?", Utf8SequenceLength);
    return result;
}

AnsiString Utf16LeToAnsi(std::string_view bytes) {
    std::string result;
    FromUtf16Le().Convert(bytes, result, "?", Utf16SequenceLength<false>);
    return result;
}

AnsiString Utf16BeToAnsi(std::string_view bytes) {
    std::string result;
    FromUtf16Be().Convert(bytes, result, "?", Utf16SequenceLength<true>);
    return result;
}

// Decoded by hand: iconv takes some 20 microseconds over each unit it cannot convert, which a
// text of lone surrogates would pay for every two bytes.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    auto unit = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::string utf8;
    utf8.reserve(bytes.size() * 3 / 2);
    auto append = [&utf8](std::uint32_t code) { Utf8::Append(static_cast<char32_t>(code), utf8); };
    std::size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2) {
        const std::uint32_t code = static_cast<std::uint32_t>(unit(at));
        if (code >= 0xD800 && code < 0xDC00 && at + 3 < bytes.size()) {
            const std::uint32_t low = static_cast<std::uint32_t>(unit(at + 2));
            if (low >= 0xDC00 && low < 0xE000) {
                append(0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        append(code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
    }
    if (at < bytes.size()) {
        append(0xFFFD);
    }
    return utf8;
}

bool Utf8FitsAnsi(std::string_view utf8) {
    std::string result;
    return FromUtf8().Convert(utf8, result, "", [](std::string_view) { return std::size_t{0}; });
}

} // namespace CodePage
