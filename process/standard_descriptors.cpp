#include "process/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

int OpenStandardDescriptors()
{
    int closed = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed |= 1 << fd;
        // The lower numbers are open by now, so a new descriptor gets this one.
        int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got < 0)  // no /dev/null, as in a bare chroot: one that neither reads nor writes
            got = ::open("/", O_PATH | O_DIRECTORY);
        if (got < 0)
            return -1;
        if (got != fd) {
            const int moved = ::dup2(got, fd);
            const int error = errno;
            ::close(got);
            if (moved != fd) {
                errno = error;
                return -1;
            }
        }
    }
    return closed;
}

std::FILE* OpenClosedOutput()
{
    cookie_io_functions_t io{};
    io.write = [](void*, const char*, std::size_t) -> ssize_t {
        errno = EBADF;
        return -1;
    };
    return ::fopencookie(nullptr, "w", io);
}
