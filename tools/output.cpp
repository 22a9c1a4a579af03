#include "tools/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/shown.h"

bool Written(std::FILE* out, std::FILE* err)
{
    if (std::fflush(out) == 0 && !std::ferror(out))
        return true;
    const int error = errno;
    std::fprintf(err, "talvo-check: cannot write the output: %s\n",
                 error != 0 ? std::strerror(error) : "write error");
    return false;
}

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file that writing to path replaces: path itself, or the end of the chain of
// symbolic links that starts there. False with errno set when the chain cannot be
// followed (a loop, say).
bool FollowLinks(std::string& path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return errno == ENOENT;  // a new file, or a link to one
        if (!S_ISLNK(info.st_mode))
            return true;
        std::vector<char> link(static_cast<std::size_t>(info.st_size) + 2);
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size() - 1);
        if (length < 0)
            return false;
        const std::string to(link.data(), static_cast<std::size_t>(length));
        path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
    }
    errno = ELOOP;
    return false;
}

bool WriteAll(int fd, const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

bool WriteWholeFile(const char* target, const char* name, const std::string& bytes, std::FILE* err)
{
    const std::string shown = ShownName(name);
    std::string path = target;
    bool there = false;  // a file is replaced, rather than made
    auto fail = [&](const char* reason) {
        const std::string kept = there ? " (" + shown + " is as it was)" : "";
        std::fprintf(err, "talvo-check: cannot write %s: %s%s\n", shown.c_str(), reason,
                     kept.c_str());
        return false;
    };
    if (!FollowLinks(path))
        return fail(std::strerror(errno));
    struct stat old {};
    there = ::stat(path.c_str(), &old) == 0;
    if (there && !S_ISREG(old.st_mode)) {
        there = false;  // nothing of it is replaced
        return fail(S_ISDIR(old.st_mode) ? "it is a directory" : "it is not a regular file");
    }

    // Past a file-size limit a write fails with EFBIG, rather than SIGXFSZ ending the
    // program with the new file left behind.
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &before);
    std::string temporary = FolderOf(path) + "/.talvo-check-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (there) {
            // The owner first: a change of owner clears the set-user and set-group bits.
            struct stat made {};
            if (::fstat(fd, &made) == 0 &&
                (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
                ::fchown(fd, old.st_uid, old.st_gid) != 0) {
                // Mostly root's alone: the new file is then its maker's, as an editor's is.
            }
        }
        const mode_t mask = ::umask(0);
        ::umask(mask);
        const mode_t mode = there ? (old.st_mode & 07777) : (0666 & ~mask);
        if (::fchmod(fd, mode) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
            error = errno;
        if (error != 0)
            ::unlink(temporary.c_str());
    }
    ::sigaction(SIGXFSZ, &before, nullptr);
    if (error != 0)
        return fail(std::strerror(error));

    // The rename itself on the disk.
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0) {
        error = errno;
        if (folder >= 0)
            ::close(folder);
        std::fprintf(err,
                     "talvo-check: %s is written, but its folder cannot be flushed to the "
                     "disk: %s\n",
                     shown.c_str(), std::strerror(error));
        return false;
    }
    ::close(folder);
    return true;
}
