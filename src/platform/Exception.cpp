/*
 * Turns errno values and list indexes into Japanese messages: the two file factories end their
 * sentence with the text SystemErrorText picks, and each factory returns the exception by value,
 * leaving the throw to its caller.
 */
#include "platform/Exception.h"

#include <cerrno>
#include <cstring>

std::string SystemErrorText(int error) {
    switch (error) {
    case ENOENT:
        return "指定されたファイルが見つかりません。";
    case ENOTDIR:
        return "指定されたパスが見つかりません。";
    case EACCES:
    case EPERM:
        return "アクセスが拒否されました。";
    case EISDIR:
        return "指定されたパスはフォルダーです。";
    case ENOSPC:
    case EDQUOT:
        return "ディスクに十分な空き領域がありません。";
    // FileSystem passes ENXIO itself when the path holds, say, a FIFO, so the text speaks of the
    // kind of file.
    case ENXIO:
        return "通常のファイルではありません。";
    // An open with O_NOFOLLOW fails with ELOOP on a symbolic link.
    case ELOOP:
        return "指定されたパスはシンボリック リンクです。";
    case ENAMETOOLONG:
        return "ファイル名が長すぎます。";
    case EROFS:
        return "読み取り専用のファイル システムには書き込めません。";
    default:
        // Copied into the returned string at once, since a later strerror call may overwrite its
        // buffer.
        return std::strerror(error);
    }
}

EFOpenError EFOpenError::ForFile(const std::string& fullPathUtf8, int error) {
    return EFOpenError("ファイル " + fullPathUtf8 + " は開けません。 " + SystemErrorText(error) + " ");
}

EFCreateError EFCreateError::ForFile(const std::string& fullPathUtf8, int error) {
    return EFCreateError("ファイル \"" + fullPathUtf8 + "\" を作成できません。" + SystemErrorText(error));
}

EStringListError EStringListError::IndexOutOfBounds(long long index, long long count) {
    // The count is signed, so an empty list reads "0..-1"; index 3 of 3 items reads "0..2".
    return EStringListError("リスト インデックスが範囲外です(" + std::to_string(index) +
                            ")。TStringList オブジェクトの範囲は 0.." + std::to_string(count - 1) + " です。");
}
