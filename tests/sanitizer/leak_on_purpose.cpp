// Leaks one block on purpose, from inside Qt's event loop as a window procedure would:
// the sanitizer build's leak check must report it although tests/lsan.supp, which names
// allocations inside system libraries, is in effect. If the build were not sanitized, or
// a suppression matched any stack that passes through Qt, nothing would be reported.
#include <QGuiApplication>
#include <QTimer>

namespace {

char* volatile lastBlock = nullptr;

__attribute__((noinline)) void LeakOnPurposeFromTheEventLoop()
{
    char* block = new char[48];
    block[0] = 1;
    lastBlock = block;  // the allocation is used, so the compiler keeps it
    lastBlock = nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTimer::singleShot(0, &app, [] {
        LeakOnPurposeFromTheEventLoop();
        QCoreApplication::quit();
    });
    return QGuiApplication::exec();
}
