// The test probe of the real viewer: linked into talvo-probe only (the installed viewer
// never has it), it starts with the QApplication that the Qt driver makes and, when
// TALVO_PROBE_SOCKET names a socket, answers the requests of protocol.h there.
//
// The socket is made owner-only (QLocalServer::UserAccessOption) and only in a folder
// that is its user's own and closed to everyone else; it goes when the application does.
// Requests wait until the core waits for input with nothing left to do (the core's
// WaitingForInput and HasPendingWork): asked about when the event loop is about to sleep,
// which happens in the driver's wait for input but also while a read of the load waits,
// so each request is checked again there.
#include "tests/probe/probe.h"
#include "platform/core/core.h"
#include "platform/qt/qtdriver.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace talvo_probe {
namespace {

// A request line longer than this is no request of the protocol's.
constexpr qint64 LONGEST_REQUEST = 4096;

bool Idle() { return winsys::WaitingForInput() && !winsys::HasPendingWork(); }

// Whether the folder is the user's own and nobody else may enter it; else why not.
bool Private(const std::string& folder, std::string& why)
{
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        why = "there is no folder " + folder;
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        why = folder + " is not a folder of this user's that only this user may enter";
        return false;
    }
    return true;
}

// The key goes where a real key would: the focus widget of the active window, or, where
// the desktop gives the program no keyboard focus (a compositor without a keyboard), the
// widget the core has focused.
bool Key(Qt::Key key, Qt::KeyboardModifiers mods, QString text)
{
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr)
        target = qtdriver::WidgetFor(winsys::FocusWindow());
    if (target == nullptr)
        return false;
    if (text.isEmpty() && !(mods & Qt::ControlModifier) && key >= Qt::Key_Space &&
        key <= Qt::Key_AsciiTilde)
        text = QString(QChar(key)).toLower();
    const QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    if (guard) {
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(target, &release);
    }
    return true;
}

class Probe final : public QObject {
public:
    explicit Probe(const QString& path)
    {
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_.listen(path)) {
            std::fprintf(stderr, "talvo-probe: cannot listen on %s: %s\n", qPrintable(path),
                         qPrintable(server_.errorString()));
            return;
        }
        connect(&server_, &QLocalServer::newConnection, this, &Probe::Accept);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &Probe::AboutToBlock);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && watched == ClientWidget())
            ++clientPaints_;
        return false;
    }

private:
    struct Request {
        QPointer<QLocalSocket> socket;
        QByteArray line;
    };

    void Accept()
    {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        }
    }

    void Read(QLocalSocket* socket)
    {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > LONGEST_REQUEST)
                socket->abort();
            return;
        }
        const QByteArray line = socket->readLine(LONGEST_REQUEST).trimmed();
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);  // one request each
        requests_.push_back({socket, line});
        Serve();
    }

    // Called each time the event loop is about to sleep: where a request waits and the
    // core is idle, it is served at the loop's next turn (the loop sleeps no more then).
    void AboutToBlock()
    {
        if (requests_.empty() || serveQueued_ || !Idle())
            return;
        serveQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                serveQueued_ = false;
                Serve();
            },
            Qt::QueuedConnection);
    }

    // The requests in order, as long as the core is idle: a key makes it busy again, and
    // what comes after that key waits until the core has taken it.
    void Serve()
    {
        while (!requests_.empty() && Idle()) {
            Request request = std::move(requests_.front());
            requests_.pop_front();
            if (!request.socket || request.socket->state() != QLocalSocket::ConnectedState)
                continue;  // its client has gone
            const std::string answer = Answer(request.line);
            request.socket->write(answer.data(), static_cast<qint64>(answer.size()));
            // Handed to the kernel at once: a key may end the program before the event
            // loop would write it.
            request.socket->flush();
            request.socket->disconnectFromServer();  // once what is written has gone
        }
    }

    std::string Answer(const QByteArray& line)
    {
        const QString text = QString::fromUtf8(line);
        const QString verb = text.section(u' ', 0, 0);
        const QString rest = text.section(u' ', 1);
        if (verb == QLatin1String("report"))
            return Report(++serial_, clientPaints_);
        if (verb == QLatin1String("key")) {
            const QKeySequence sequence = QKeySequence::fromString(rest);
            if (sequence.isEmpty())
                return "error no key " + rest.toStdString() + "\nend\n";
            if (!Key(sequence[0].key(), sequence[0].keyboardModifiers(), QString()))
                return "error no widget to take a key\nend\n";
            return "end\n";
        }
        if (verb == QLatin1String("type")) {
            for (const QChar ch : rest)
                if (!Key(Qt::Key(ch.toUpper().unicode()), Qt::NoModifier, QString(ch)))
                    return "error no widget to take a key\nend\n";
            return "end\n";
        }
        if (verb == QLatin1String("close")) {
            QWidget* frame = qtdriver::WidgetFor(winsys::MainFrame());
            if (frame == nullptr)
                return "error no main window\nend\n";
            frame->close();
            return "end\n";
        }
        return "error unknown request\nend\n";
    }

    QLocalServer server_;
    std::deque<Request> requests_;
    bool serveQueued_ = false;
    long serial_ = 0;
    long clientPaints_ = 0;
};

Probe* probe = nullptr;

void Stop()
{
    delete probe;  // the server removes its socket
    probe = nullptr;
}

// Runs when the driver makes its QApplication, and is stopped as that application goes.
void Start()
{
    const char* path = std::getenv("TALVO_PROBE_SOCKET");
    if (path == nullptr || *path == '\0' || probe != nullptr)
        return;
    const std::string socket = path;
    const std::size_t slash = socket.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : socket.substr(0, slash);
    std::string why;
    if (!Private(folder.empty() ? "/" : folder, why)) {
        std::fprintf(stderr, "talvo-probe: no socket at %s: %s\n", path, why.c_str());
        return;
    }
    probe = new Probe(QString::fromLocal8Bit(path));
    qAddPostRoutine(Stop);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)

}  // namespace talvo_probe
