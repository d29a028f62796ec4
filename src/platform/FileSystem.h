#pragma once

#include <string>
#include <string_view>

#include "AnsiString.h"
#include "Exception.h"

// File access by the file system's own paths (bytes as the file system names its files, UTF-8
// on the systems the program is meant for), so any folder a user can create works. Text that
// comes as ANSI byte strings is converted to such names before it becomes part of a path.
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
std::string FullPath(const std::string& path);

// The errors for a file that cannot be opened or created, naming its full path: the one place
// that makes the path shown in these messages.
EFOpenError OpenError(const std::string& path, int error);
EFCreateError CreateError(const std::string& path, int error);

// The folder of the running executable, without trailing separator (the root keeps its own).
std::string ExecutableDir();

// Reads a whole regular file (a link to one is followed). Throws EFOpenError when it cannot be
// opened or read, or is no regular file; a FIFO or device is refused without waiting on it.
std::string ReadFile(const std::string& path);
std::string ReadFileAt(int folder, const std::string& name, const std::string& shownPath);
// What tells one version of a file from another: its identity, size, and modification and
// change times. Settled when the file was read clearly after its last change, so that a change
// made later cannot leave the same times behind.
struct FileStamp {
    unsigned long long Device = 0;
    unsigned long long Inode = 0;
    long long Size = -1;
    long long Modified = 0;
    long long Changed = 0;
    bool Settled = false;
    bool SameFile(const FileStamp& other) const noexcept {
        return Device == other.Device && Inode == other.Inode && Size == other.Size && Modified == other.Modified &&
               Changed == other.Changed;
    }
};
// Opens the file as ReadFileAt does, with the same errors; reads it only when it is not the
// settled version the stamp describes. Returns true and updates the stamp when it read it.
bool ReadFileAtIfChanged(int folder, const std::string& name, const std::string& shownPath, FileStamp& stamp,
                         std::string& bytes);
// Writes a whole file through a temporary file in the same folder and an atomic rename, so a
// reader sees either the old or the new content. Temporary names are random and never reused.
// Throws EFCreateError on failure.
void WriteFileAtomic(const std::string& path, std::string_view bytes);
void WriteFileAtomicAt(int folder, const std::string& name, std::string_view bytes, const std::string& shownPath);
// Removes the temporary files that a writer killed half-way left in the folder: those of its
// names that have not been written to for ten minutes, far longer than any write takes.
void RemoveStaleTemporaries(int folder) noexcept;

// True when something exists at the path (a dangling symbolic link counts).
bool Exists(const std::string& path) noexcept;
// Creates one folder level; the result is not reported.
void CreateFolder(const std::string& path) noexcept;
// Removes a folder and everything in it without following symbolic links. Returns false when
// something could not be removed; never throws.
bool RemoveTree(const std::string& path) noexcept;
// Removes everything inside the open folder, never following a symbolic link. Returns false
// when something could not be removed; never throws.
bool RemoveContentsAt(int folder) noexcept;

} // namespace FileSystem
