#pragma once

#include <string>
#include <string_view>

#include "AnsiString.h"

// File access by ANSI path. Paths are built from ANSI byte strings with "/" as separator and
// converted to the file system's UTF-8 names only where a file is opened, created or removed.
// The functions ending in At work on a name inside a folder held open by its descriptor, so a
// folder put in the place of the opened one later cannot redirect them; their messages name the
// path given for showing.
namespace FileSystem {

inline constexpr char PathDelim = '/';

// The ANSI path as a name the file system understands (UTF-8).
std::string NativePath(const AnsiString& ansiPath);
// A native (UTF-8) path as an ANSI path.
AnsiString AnsiPath(std::string_view nativePath);
// The path made absolute against the current directory, for messages.
AnsiString FullPath(const AnsiString& ansiPath);

// The folder of the running executable, without trailing separator (the root keeps its own).
std::string ExecutableDir();

// Reads a whole regular file (a link to one is followed). Throws EFOpenError when it cannot be
// opened or read, or is no regular file; a FIFO or device is refused without waiting on it.
std::string ReadFile(const AnsiString& ansiPath);
std::string ReadFileAt(int folder, const std::string& name, const AnsiString& shownPath);
// Writes a whole file through a temporary file in the same folder and an atomic rename, so a
// reader sees either the old or the new content. Temporary names are random and never reused.
// Throws EFCreateError on failure.
void WriteFileAtomic(const AnsiString& ansiPath, std::string_view bytes);
void WriteFileAtomicAt(int folder, const std::string& name, std::string_view bytes, const AnsiString& shownPath);
// Removes the temporary files that a writer killed half-way left in the folder; a temporary
// file that a live writer still holds is left alone.
void RemoveStaleTemporaries(int folder) noexcept;

// True when something exists at the path (a dangling symbolic link counts).
bool Exists(const AnsiString& ansiPath) noexcept;
// Creates one folder level; the result is not reported.
void CreateFolder(const AnsiString& ansiPath) noexcept;
// Removes a folder and everything in it without following symbolic links. Returns false when
// something could not be removed; never throws.
bool RemoveTree(const AnsiString& ansiPath) noexcept;
// Removes everything inside the open folder, never following a symbolic link. Returns false
// when something could not be removed; never throws.
bool RemoveContentsAt(int folder) noexcept;

} // namespace FileSystem
