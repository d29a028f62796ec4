#pragma once

#include <string>
#include <string_view>

#include "AnsiString.h"
#include "Exception.h"

// File access by ANSI path. Paths are built from ANSI byte strings with "/" as separator and
// converted to the file system's UTF-8 names only where a file is opened, created or removed.
namespace FileSystem {

inline constexpr char PathDelim = '/';

// The ANSI path as a name the file system understands (UTF-8).
std::string NativePath(const AnsiString& ansiPath);
// A native (UTF-8) path as an ANSI path.
AnsiString AnsiPath(std::string_view nativePath);
// The path made absolute against the current directory, for messages.
AnsiString FullPath(const AnsiString& ansiPath);

// The errors for a file that cannot be opened or created, naming its full path.
EFOpenError OpenError(const AnsiString& ansiPath, int error);
EFCreateError CreateError(const AnsiString& ansiPath, int error);

// The folder of the running executable, without trailing separator (the root keeps its own).
std::string ExecutableDir();

// Reads a whole file. Throws EFOpenError when it cannot be opened or read. Writers replace files
// by an atomic rename (WriteFileAtomic), so a read sees either the old or the new content.
std::string ReadFile(const AnsiString& ansiPath);
// Writes a whole file through a temporary file in the same folder and an atomic rename, so a
// reader sees either the old or the new content. Throws EFCreateError on failure.
void WriteFileAtomic(const AnsiString& ansiPath, std::string_view bytes);

// True when something exists at the path (a dangling symbolic link counts).
bool Exists(const AnsiString& ansiPath) noexcept;
// Creates one folder level; the result is not reported.
void CreateFolder(const AnsiString& ansiPath) noexcept;
// Removes a folder and everything in it without following symbolic links. Returns false when
// something could not be removed; never throws.
bool RemoveTree(const AnsiString& ansiPath) noexcept;

} // namespace FileSystem
