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
    configured = std::async(std::launch::async, [init] { init(); });
}

void AwaitFontConfig()
{
    if (configured.valid())
        configured.get();
}

}  // namespace qtdriver
