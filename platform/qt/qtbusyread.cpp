// WinReadWhileBusy: the read runs on a worker thread while this thread keeps the windows
// drawn; a close of the main window while the read waits lets the display go at once,
// since the read itself may not end until the kernel lets it (a file system that hangs).
#include "platform/qt/qtbusyread.h"
#include "platform/qt/qtinternal.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <linux/magic.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qtdriver {

// ------------------------------------------------------------ the worker

void BusyReads::Begin(int fd, void* buffer, std::size_t size)
{
    std::unique_lock lock(mutex_);
    if (!worker_.joinable()) {
        stopping_ = false;
        worker_ = std::thread([this] { Work(); });
    }
    fd_ = fd;
    buffer_ = buffer;
    size_ = size;
    asked_ = true;
    running_ = true;
    changed_.notify_all();
}

void BusyReads::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return asked_ || stopping_; });
        if (!asked_)
            return;
        asked_ = false;
        const int fd = fd_;
        void* buffer = buffer_;
        const std::size_t size = size_;
        lock.unlock();
        const long got = ::read(fd, buffer, size);
        const int error = got < 0 ? errno : 0;
        lock.lock();
        result_ = got;
        error_ = error;
        running_ = false;
        changed_.notify_all();
        if (whenEnded_)
            whenEnded_();
    }
}

bool BusyReads::Ended(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, wait, [this] { return !running_; });
}

void BusyReads::WhenEnded(std::function<void()> call)
{
    std::unique_lock lock(mutex_);
    whenEnded_ = std::move(call);
    if (whenEnded_ && !running_)
        whenEnded_();
}

long BusyReads::Result(int& error)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !running_; });
    error = error_;
    return result_;
}

void BusyReads::Stop()
{
    {
        std::unique_lock lock(mutex_);
        if (!worker_.joinable())
            return;
        changed_.wait(lock, [this] { return !running_; });
        stopping_ = true;
        changed_.notify_all();
    }
    worker_.join();
    worker_ = std::thread();
}

// ------------------------------------------------------------ the driver's side

namespace {

// A read that ends within the busy turn (nearly every read of a local file) is waited
// for without turning the event loop, as DrawWhileBusy turns it no sooner.
constexpr std::chrono::milliseconds QUICK_READ = BUSY_TURN;

// A read of a file on a local disk or in memory whose bytes are all in the page cache
// (nearly every start: the file was read before), done here and now: nothing can make it
// wait, so it needs no worker. RWF_NOWAIT makes the kernel refuse (EAGAIN) rather than
// go to the disk; file systems whose reads may ask another process or the network
// (FUSE, NFS, ...) are left to the worker, as they may wait whatever is cached.
long ReadIfInMemory(int fd, void* buffer, std::size_t size)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return -1;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC: break;
    default: return -1;
    }
    iovec part{buffer, size};
    return ::preadv2(fd, &part, 1, -1, RWF_NOWAIT);
}

}  // namespace

long QtDriver::ReadWhileBusy(int fd, void* buffer, unsigned long size)
{
    if (abandoned_) {
        errno = ECANCELED;
        return -1;
    }
    if (QCoreApplication::instance() == nullptr)
        return ::read(fd, buffer, size);
    {
        const int before = errno;
        const long got = ReadIfInMemory(fd, buffer, size);
        if (got >= 0)
            return got;
        errno = before;
    }
    reads_.Begin(fd, buffer, size);
    // A frame not yet drawn is drawn while the read runs, however quick it is.
    ShowHeldFrames();
    const bool undrawn = FrameAwaitsFirstDraw();
    if (undrawn || !reads_.Ended(QUICK_READ)) {
        if (!closeAsked_)
            DrawUntilReadEnds();
        if (undrawn)
            FirstDrawn();
        if (closeAsked_)
            Abandon();
    }
    int error = 0;
    const long got = reads_.Result(error);
    if (abandoned_) {
        errno = ECANCELED;
        return -1;
    }
    errno = error;
    return got;
}

void QtDriver::DrawUntilReadEnds()
{
    QEventLoop loop;
    readLoop_ = &loop;
    reads_.WhenEnded(
        [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, &loop, [this] { ShowWaitCursor(); });
    turns.start(BUSY_TURN);
    // Every event, since the X11 platform counts the desktop's close among the user's
    // input, which ExcludeUserInputEvents would hold back. Keys and clicks meanwhile
    // reach the core's input queue, which the program takes from only in its loop.
    loop.exec(QEventLoop::AllEvents);
    reads_.WhenEnded({});
    readLoop_ = nullptr;
}

bool QtDriver::CloseWhileBusy(HWND frame)
{
    if (frame != winsys::MainFrame())
        return false;
    closeAsked_ = true;
    if (readLoop_ == nullptr)
        return false;
    readLoop_->quit();
    return true;
}

void QtDriver::Abandon()
{
    abandoned_ = true;
    // Every window goes, and the application with them: the display is let go. Then the
    // read is waited for, however long the kernel takes to let it end.
    Stop();
}

}  // namespace qtdriver
