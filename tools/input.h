// What talvo-check reads: a regular file by its name, or standard input for "-", read
// no further than a bound, so that an endless input (/dev/zero, a pipe that never
// ends) ends in a message rather than in all the memory there is.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The most talvo-check reads from standard input: 16 MiB, hundreds of times a data file
// of every bowl game there is. A larger file can be given by its name.
constexpr long long STANDARD_INPUT_LIMIT = 16LL << 20;

// An input read from its start to its end. A regular file is read as far as the size
// it had when it was opened (one that grows is not followed), standard input as far as
// STANDARD_INPUT_LIMIT. Every failure is said on err, naming the input.
class InputStream {
public:
    explicit InputStream(std::FILE* err) : err_(err) {}
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;
    ~InputStream();

    // The regular file at path, called name in messages; false when it cannot be opened
    // or is no regular file (a directory, a device, a pipe: such a file may never end).
    bool OpenFile(const char* path, const char* name);
    // Standard input, called "(standard input)" in messages; closed when the program was
    // started with it closed (what stands there now is not what was given).
    bool OpenStandardInput(bool closed);

    // Up to size bytes of the input: how many, 0 at its end, or -1 when reading failed
    // or the input holds more than is read of it.
    long Read(char* buffer, std::size_t size);

    // The input as messages name it, escaped.
    const std::string& Name() const { return name_; }

private:
    void Fail(const char* reason);

    std::FILE* err_;
    int fd_ = -1;
    bool standardInput_ = false;
    long long left_ = 0;  // bytes still to read, one past the limit for standard input
    std::string name_;
};

// Standard input as a file that the viewer's reader can open: the reader measures and
// reads a regular file, so the bytes are copied into an anonymous file in memory and
// opened by its name under /proc/self/fd.
class StandardInputCopy {
public:
    StandardInputCopy() = default;
    StandardInputCopy(const StandardInputCopy&) = delete;
    StandardInputCopy& operator=(const StandardInputCopy&) = delete;
    ~StandardInputCopy();

    // Copies the input to its end; false, said on err, when it cannot.
    bool Copy(InputStream& in, std::FILE* err);

    // The copy's name, once copied.
    const char* Path() const { return path_.c_str(); }

private:
    int fd_ = -1;
    std::string path_;
};
