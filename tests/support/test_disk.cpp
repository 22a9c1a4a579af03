// The test file system: the FUSE kernel protocol answered for one read-only file.
#include "tests/support/test_disk.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace talvo_test {

bool PrivateMounts(std::string& why)
{
    if (::unshare(CLONE_NEWNS) != 0) {
        why = std::string("unshare: ") + std::strerror(errno);
        return false;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("private mounts: ") + std::strerror(errno);
        return false;
    }
    return true;
}

TestDisk::TestDisk(std::string bytes, std::size_t faultFrom, DiskFault fault)
    : bytes_(std::move(bytes)), faultFrom_(faultFrom), fault_(fault)
{
}

bool TestDisk::Mount(const std::string& dir, std::string& why)
{
    fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        why = std::string("/dev/fuse: ") + std::strerror(errno);
        return false;
    }
    std::string options = "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=0,group_id=0";
    if (::mount("talvo-test", dir.c_str(), "fuse", MS_NOSUID | MS_NODEV | MS_RDONLY,
                options.c_str()) != 0) {
        why = std::string("mount: ") + std::strerror(errno);
        return false;
    }
    std::thread([this] { Serve(); }).detach();
    return true;
}

bool TestDisk::WaitForHang(std::chrono::seconds deadline)
{
    std::unique_lock lock(mutex_);
    return hung_.wait_for(lock, deadline, [this] { return !held_.empty(); });
}

void TestDisk::Release()
{
    std::unique_lock lock(mutex_);
    released_ = true;
    for (const Held& read : std::exchange(held_, {})) {
        if (fault_ == DiskFault::Hold)
            Answer(read.unique, read.from, read.size, true);
        else
            Reply(read.unique, EIO);
    }
}

// The file's bytes from `from`, `size` of them at most: up to the fault, so that the read
// after it meets the fault, and nothing at or after it for a file that shrank; past it
// (`whole`) once a held disk has been let go.
void TestDisk::Answer(std::uint64_t unique, std::size_t from, std::size_t size, bool whole)
{
    const std::size_t last = whole ? bytes_.size() : std::max(faultFrom_, from);
    std::size_t end = std::min<std::size_t>({from + size, bytes_.size(), last});
    if (from > end)
        from = end;
    Reply(unique, 0, bytes_.data() + from, end - from);
}

void TestDisk::Reply(std::uint64_t unique, int error, const void* data, std::size_t size)
{
    fuse_out_header out{};
    out.len = static_cast<std::uint32_t>(sizeof out + size);
    out.error = -error;
    out.unique = unique;
    std::string message(reinterpret_cast<const char*>(&out), sizeof out);
    if (data != nullptr)
        message.append(static_cast<const char*>(data), size);
    ssize_t ignored = ::write(fd_, message.data(), message.size());
    (void)ignored;
}

void TestDisk::Serve()
{
    const auto attributes = [this](std::uint64_t node) {
        fuse_attr attr{};
        attr.ino = node;
        attr.nlink = 1;
        if (node == FUSE_ROOT_ID) {
            attr.mode = S_IFDIR | 0755;
        } else {
            attr.mode = S_IFREG | 0444;
            attr.size = bytes_.size();
            attr.blocks = (bytes_.size() + 511) / 512;
        }
        return attr;
    };
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got < 0 && (errno == EINTR || errno == ENOENT))
            continue;
        if (got < static_cast<ssize_t>(sizeof(fuse_in_header)))
            return;
        const auto* in = reinterpret_cast<const fuse_in_header*>(buffer.data());
        const char* arg = buffer.data() + sizeof(fuse_in_header);
        switch (in->opcode) {
        case FUSE_INIT: {
            fuse_init_out init{};
            init.major = FUSE_KERNEL_VERSION;
            init.minor = FUSE_KERNEL_MINOR_VERSION;
            init.max_readahead = 0;
            init.max_write = 4096;
            Reply(in->unique, 0, &init, sizeof init);
            break;
        }
        case FUSE_LOOKUP: {
            if (in->nodeid != FUSE_ROOT_ID || std::strcmp(arg, "TALVO.DAT") != 0) {
                Reply(in->unique, ENOENT);
                break;
            }
            fuse_entry_out entry{};
            entry.nodeid = 2;
            entry.attr = attributes(2);
            Reply(in->unique, 0, &entry, sizeof entry);
            break;
        }
        case FUSE_GETATTR: {
            fuse_attr_out attr{};
            attr.attr = attributes(in->nodeid);
            Reply(in->unique, 0, &attr, sizeof attr);
            break;
        }
        case FUSE_OPEN: {
            fuse_open_out open{};
            open.open_flags = FOPEN_DIRECT_IO;  // every read comes here, as asked
            Reply(in->unique, 0, &open, sizeof open);
            break;
        }
        case FUSE_READ: {
            const auto* read = reinterpret_cast<const fuse_read_in*>(arg);
            const std::size_t from = read->offset;
            const bool atFault = from >= faultFrom_ && from < bytes_.size();
            bool whole = false;  // the fault is over: a held disk let go
            if (fault_ == DiskFault::Hang || fault_ == DiskFault::Hold) {
                std::unique_lock lock(mutex_);
                whole = fault_ == DiskFault::Hold && released_;
                if (atFault && !released_) {
                    held_.push_back({in->unique, from, read->size});
                    hung_.notify_all();
                    break;
                }
            }
            if (atFault && !whole && fault_ != DiskFault::Shrink) {
                Reply(in->unique, EIO);
                break;
            }
            Answer(in->unique, from, read->size, whole);
            break;
        }
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT: break;  // no answer
        case FUSE_FLUSH:
        case FUSE_RELEASE:
        case FUSE_RELEASEDIR: Reply(in->unique, 0); break;
        default: Reply(in->unique, ENOSYS); break;
        }
    }
}

}  // namespace talvo_test
