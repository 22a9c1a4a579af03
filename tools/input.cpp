#include "tools/input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

StandardInput::~StandardInput()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool StandardInput::Copy(bool closed)
{
    if (closed) {  // what stands there now is /dev/null, not what was given
        errno = EBADF;
        return false;
    }
    fd_ = ::memfd_create("talvo-check-stdin", MFD_CLOEXEC);
    if (fd_ < 0)
        return false;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(fd_, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno != EINTR)
                return false;
            done += put > 0 ? put : 0;
        }
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
    return true;
}
