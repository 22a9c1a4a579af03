#include "process/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

// Descriptors 0, 1 and 2 opened where closed; -1 when one could not be (errno says why).
int OpenClosed()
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

}  // namespace

int OpenStandardDescriptors(const char* program)
{
    const int closed = OpenClosed();
    if (closed < 0)
        std::fprintf(stderr,
                     "%s: cannot open /dev/null for a closed standard input, output or error: "
                     "%s\n",
                     program, std::strerror(errno));
    return closed;
}

std::FILE* ProgramOutput(int closed)
{
    if ((closed & 2) == 0)
        return stdout;
    cookie_io_functions_t io{};
    io.write = [](void*, const char*, std::size_t) -> ssize_t {
        errno = EBADF;
        return -1;
    };
    std::FILE* failing = ::fopencookie(nullptr, "w", io);
    return failing != nullptr ? failing : stdout;
}
