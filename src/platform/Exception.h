#pragma once

#include <exception>
#include <string>

// The exception family of the platform. Messages are UTF-8 text for the person reading them. The
// family depends on nothing else of the program, so every layer can throw and catch it.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    virtual const char* ClassName() const noexcept { return "Exception"; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A file could not be opened for reading.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EFOpenError"; }

    // "ファイル <full path> は開けません。 <system text> " for the given errno value.
    static EFOpenError ForFile(const std::string& fullPathUtf8, int error);
};

// A file could not be created or written.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EFCreateError"; }

    // "ファイル "<full path>" を作成できません。<system text>" for the given errno value.
    static EFCreateError ForFile(const std::string& fullPathUtf8, int error);
};

// A line list was read at an index outside its items.
class EStringListError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EStringListError"; }

    static EStringListError IndexOutOfBounds(long long index, long long count);
};

// The operating system's text for an errno value: Japanese for the common file errors.
std::string SystemErrorText(int error);
