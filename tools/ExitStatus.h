#pragma once

// The tool's exit status: the worst outcome seen so far. 0 when every answer found something,
// 1 when some answer found nothing, 2 after invalid input, a failed operation or a data error.
class ExitStatus {
public:
    static constexpr int AllFound = 0;
    static constexpr int SomeNotFound = 1;
    static constexpr int Failed = 2;

    void Note(int status) noexcept {
        if (status > code_) {
            code_ = status;
        }
    }
    void NoteAnswer(bool found) noexcept { Note(found ? AllFound : SomeNotFound); }
    int Code() const noexcept { return code_; }

private:
    int code_ = AllFound;
};
