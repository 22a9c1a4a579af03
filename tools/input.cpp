#include "tools/input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/shown.h"

InputStream::~InputStream()
{
    if (fd_ > STDERR_FILENO)
        ::close(fd_);
}

void InputStream::Fail(const char* reason)
{
    std::fprintf(err_, "talvo-check: cannot read %s: %s\n",
                 standardInput_ ? "standard input" : name_.c_str(), reason);
}

bool InputStream::OpenFile(const char* path, const char* name)
{
    name_ = ShownName(name);
    // Not blocking in the open: a named pipe without a writer would wait for one.
    fd_ = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        Fail(std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        Fail(std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        Fail(S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file");
        return false;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        Fail(std::strerror(errno));
        return false;
    }
    left_ = info.st_size;
    return true;
}

bool InputStream::OpenStandardInput(bool closed)
{
    name_ = "(standard input)";
    standardInput_ = true;
    if (closed) {
        Fail(std::strerror(EBADF));
        return false;
    }
    fd_ = STDIN_FILENO;
    left_ = STANDARD_INPUT_LIMIT + 1;
    return true;
}

long InputStream::Read(char* buffer, std::size_t size)
{
    if (left_ == 0 && !standardInput_)
        return 0;  // the size the file had when it was opened
    const std::size_t asked =
        static_cast<long long>(size) < left_ ? size : static_cast<std::size_t>(left_);
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, asked);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            Fail(std::strerror(errno));
            return -1;
        }
        if (got == 0 && !standardInput_) {
            Fail("file shrank while being read");
            return -1;
        }
        left_ -= got;
        if (standardInput_ && left_ == 0) {
            const std::string reason =
                "it holds more than " + std::to_string(STANDARD_INPUT_LIMIT >> 20) +
                " MiB, the most talvo-check reads from standard input (give a larger file by "
                "its name)";
            Fail(reason.c_str());
            return -1;
        }
        return static_cast<long>(got);
    }
}

StandardInputCopy::~StandardInputCopy()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool StandardInputCopy::Copy(InputStream& in, std::FILE* err)
{
    fd_ = ::memfd_create("talvo-check-stdin", MFD_CLOEXEC);
    if (fd_ < 0) {
        std::fprintf(err, "talvo-check: cannot read standard input: %s\n", std::strerror(errno));
        return false;
    }
    char buffer[1 << 16];
    for (;;) {
        const long got = in.Read(buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0)
            return false;
        for (long done = 0; done < got;) {
            const ssize_t put = ::write(fd_, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno != EINTR) {
                std::fprintf(err, "talvo-check: cannot read standard input: %s\n",
                             std::strerror(errno));
                return false;
            }
            done += put > 0 ? put : 0;
        }
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
    return true;
}
