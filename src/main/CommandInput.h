#pragma once
// The executable's command input: a descriptor (standard input) read as a source of the main run loop, so
// lines gather as they arrive while the loop goes on with everything else (chat, frames, timers), between
// commands as much as during them. While a whole line waits to be taken, the input is not read: a writer
// faster than the commands run is held back by its pipe, not buffered here.
#include "platform/base/RunLoop.h"

#include <string>

class CommandInput {
public:
    explicit CommandInput(int fd);
    ~CommandInput();
    CommandInput(const CommandInput&) = delete;
    CommandInput& operator=(const CommandInput&) = delete;

    // Runs the main loop until a whole line, or the end of the input, is there; false at the end. A last line
    // without its newline still counts.
    bool nextLine(std::string& line);
    // The client is ending: no more lines, not even those already read; a wait in nextLine returns false.
    void close();

private:
    void readSome();
    bool hasLine();

    int fd_;
    base::RunLoop::SourceId source_ = 0;
    std::string buffer_;
    size_t scanned_ = 0;  // the buffer holds no newline before this
    bool ended_ = false;
};
