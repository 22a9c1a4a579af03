// Standard input as a file that the viewer's reader can open, for talvo-check's "-".
#pragma once

#include <string>

// The reader measures and reads a regular file, so the bytes of standard input are
// copied into an anonymous file in memory and opened by its name under /proc/self/fd.
class StandardInput {
public:
    StandardInput() = default;
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;
    ~StandardInput();

    // Copies standard input to its end; false with errno set when it cannot (EBADF when
    // the program was started with it closed).
    bool Copy(bool closed);

    // The copy's name, once copied.
    const char* Path() const { return path_.c_str(); }

private:
    int fd_ = -1;
    std::string path_;
};
