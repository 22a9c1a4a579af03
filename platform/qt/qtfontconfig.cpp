// Fontconfig's set-up, begun on a thread of its own while Qt starts. Qt's first use of a
// font reads and parses fontconfig's whole configuration (FcInit: some 60 files, about a
// third of the work from exec to the first painted window), and nothing of the program
// needs a font before the application object exists and the first widget is made. So the
// driver has fontconfig read it meanwhile, and waits for that before its first widget or
// font; Qt's own FcInit then finds the configuration made. The configuration is the one
// Qt would have made itself, so nothing it draws changes.
//
// FcInit is taken from the fontconfig that Qt's font database has loaded; where Qt uses
// none, there is nothing to begin.
#include "platform/qt/qtinternal.h"

#include <dlfcn.h>
#include <malloc.h>

#include <future>

namespace qtdriver {

namespace {

std::future<void> configured;  // the set-up under way, until waited for

}  // namespace

void BeginFontConfig()
{
    if (configured.valid())
        return;
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"));
    if (init == nullptr)
        return;
    // One malloc heap for every thread (the program draws on one; Qt's few others
    // allocate little): the configuration, kept for the program's life, is then made
    // in the heap it would have been made in on the program's thread, and what the
    // parse frees is reused there, rather than a heap of the thread's own adding its
    // slack to the peak memory.
    ::mallopt(M_ARENA_MAX, 1);
    configured = std::async(std::launch::async, [init] { init(); });
}

void AwaitFontConfig()
{
    if (configured.valid())
        configured.get();
}

}  // namespace qtdriver
