// A file system of one file, TALVO.DAT, served through /dev/fuse by a thread of the
// calling process, for the tests of files that fail, shrink or hang while they are read.
// It is mounted in a mount namespace of the caller's own (PrivateMounts), so the mount
// goes with the process. Needs the rights to mount: the tests skip where it is refused.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace talvo_test {

// Enters a mount namespace of the process's own whose mounts are private to it; false
// (with why) where the system does not allow it.
bool PrivateMounts(std::string& why);

// What reads from the fault's offset on get: reads up to it get the file's bytes.
enum class DiskFault : std::uint8_t {
    Fail,    // EIO, as a failing disk's reads
    Shrink,  // nothing: the file ends there, although its size says more
    Hang,    // no answer until Release, then EIO
    Hold,    // no answer until Release, then the file's bytes, as a slow disk's reads
};

class TestDisk {
public:
    TestDisk(std::string bytes, std::size_t faultFrom, DiskFault fault);
    TestDisk(const TestDisk&) = delete;
    TestDisk& operator=(const TestDisk&) = delete;

    // Mounts on dir and serves from a thread of its own until the process ends; false
    // (with why) when the system does not allow it.
    bool Mount(const std::string& dir, std::string& why);
    // Hang, Hold: waits until a read hangs; false when none did before the deadline.
    bool WaitForHang(std::chrono::seconds deadline);
    // Hang: answers the reads that hang, and every later one there, with EIO. Hold:
    // answers them, and every later one, with the file's bytes.
    void Release();

private:
    void Serve();
    void Reply(std::uint64_t unique, int error, const void* data = nullptr, std::size_t size = 0);

    std::string bytes_;
    std::size_t faultFrom_;
    DiskFault fault_;
    int fd_ = -1;
    std::mutex mutex_;
    std::condition_variable hung_;
    struct Held {
        std::uint64_t unique;
        std::size_t from, size;
    };
    void Answer(std::uint64_t unique, std::size_t from, std::size_t size, bool whole);
    std::vector<Held> held_;  // reads that hang, unanswered
    bool released_ = false;
};

}  // namespace talvo_test
