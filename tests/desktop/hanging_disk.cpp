// Runs a program on a file system whose TALVO.DAT hangs: reads from HANG_FROM bytes on get
// no answer until a line "release" comes on standard input, then fail with EIO (with
// --hold: then get the file's bytes, as from a disk that was slow). The file
// system lives in a mount namespace of this process's own, so it goes when this process
// does. Standard output tells the states, one line each, for the test to wait on:
//   mounted DIR     the file system is there; the program starts in DIR
//   started PID     the program runs
//   hung            a read of the program hangs
//   exit STATUS     the program has ended (then this process ends with that status)
//   skip REASON     mounting is not allowed here (exit status 77)
//   hanging_disk [--hold] DATA_FILE HANG_FROM PROGRAM [ARGUMENT...]
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "tests/support/talvo_test_support.h"
#include "tests/support/test_disk.h"

namespace {

void Tell(const std::string& line)
{
    const std::string text = line + "\n";
    ssize_t ignored = ::write(STDOUT_FILENO, text.data(), text.size());
    (void)ignored;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool hold = argc > 1 && std::strcmp(argv[1], "--hold") == 0;
    if (hold) {
        --argc;
        ++argv;
    }
    if (argc < 4) {
        std::fputs("usage: hanging_disk [--hold] DATA_FILE HANG_FROM PROGRAM [ARGUMENT...]\n",
                   stderr);
        return 2;
    }
    const std::string bytes = talvo_test::ReadBytes(argv[1]);
    const auto hangFrom = static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10));

    // The mount point in the test's TMPDIR, which the test command gives every test.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/talvo-hanging-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string dir = pattern;
    std::string why;
    talvo_test::TestDisk disk(bytes, hangFrom,
                              hold ? talvo_test::DiskFault::Hold : talvo_test::DiskFault::Hang);
    if (!talvo_test::PrivateMounts(why) || !disk.Mount(dir, why)) {
        ::rmdir(dir.c_str());
        Tell("skip " + why);
        return 77;
    }
    Tell("mounted " + dir);

    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        if (::chdir(dir.c_str()) != 0)
            ::_exit(127);
        ::execv(argv[3], argv + 3);
        ::_exit(127);
    }
    Tell("started " + std::to_string(child));

    std::thread([&disk] {
        // Generous: the program starts its display connection first.
        if (disk.WaitForHang(std::chrono::seconds(120)))
            Tell("hung");
    }).detach();
    std::thread([&disk] {
        std::string line;
        while (std::getline(std::cin, line))
            if (line == "release")
                disk.Release();
        disk.Release();  // the test has gone: nothing may hang past it
    }).detach();

    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ::umount2(dir.c_str(), MNT_DETACH);
    ::rmdir(dir.c_str());
    Tell("exit " + std::to_string(code));
    ::_exit(code);  // the server's threads end with the process
}
