// A seeded random user at a real X server: starts the viewer on a copy of a data file,
// gives it real input through the XTest extension (keys, Alt alone, the menu, dialogs,
// lists, buttons, double-clicks, scroll-bar clicks and drags, the wheel, window sizes
// from 1 x 1 to very large, maximise and restore), and after every few actions checks
// what the viewer reports of itself (talvo-probe's probe, tests/probe/protocol.h) and
// which of its windows has the X server's keyboard focus: the invariants of the headless
// session, the scroll bars at the view's place, the keys reaching the program when no
// dialog is open, Escape closing whatever dialog or box is open, and the data file
// unchanged, byte for byte and time stamp.
//
//   realinput --program TALVO_PROBE --data FILE [--seed N] [--actions N] [--log FILE]
//
// Runs on the display in DISPLAY (tests/desktop/run-under.sh gives it one). Exit status
// 0 when every check held; 1 with the seed, the failure and the last actions otherwise.
#include "tests/probe/protocol.h"
#include "tests/support/view_invariants.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// How long the viewer may take to answer, start, settle or end: generous, for a loaded
// machine running the sanitizer build.
constexpr std::chrono::seconds PATIENCE{120};
// How long a window manager or Qt may take to give a window the keyboard on its own.
constexpr std::chrono::seconds FOCUS_GRACE{15};

std::string Seconds(std::chrono::seconds s) { return std::to_string(s.count()) + " s"; }

using talvo_probe::Item;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    int Cx() const { return x + w / 2; }
    int Cy() const { return y + h / 2; }
};

// A place X,Y,W,H of an item; empty when it has none.
Rect PlaceOf(const Item& item, const std::string& field)
{
    Rect r;
    if (std::sscanf(item.Word(field).c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4)
        return {};
    return r;
}

// One report of the viewer: its items in order, and the running dialogs and boxes with
// their controls.
struct Report {
    struct Open {
        Item window;
        std::vector<Item> controls;
        std::vector<Item> rows;  // the visible rows of its lists
    };
    std::vector<Item> items;
    std::vector<Open> windows;  // outermost first
    std::string text;           // without the serial line, to compare two reports

    bool Has(const std::string& kind) const
    {
        return std::any_of(items.begin(), items.end(),
                           [&](const Item& i) { return i.kind == kind; });
    }
    std::vector<Item> All(const std::string& kind) const
    {
        std::vector<Item> out;
        for (const Item& i : items)
            if (i.kind == kind)
                out.push_back(i);
        return out;
    }
    Item First(const std::string& kind) const
    {
        for (const Item& i : items)
            if (i.kind == kind)
                return i;
        return {};
    }
    // A field of the program's state line.
    int State(const std::string& field) const
    {
        return static_cast<int>(First("state").Number(field));
    }
    Rect Frame() const { return PlaceOf(First("frame"), "at"); }
    Rect Client() const { return PlaceOf(First("client"), "at"); }
    unsigned long FrameXid() const
    {
        return static_cast<unsigned long>(First("frame").Number("xid"));
    }
    unsigned long InnermostXid() const
    {
        return windows.empty() ? 0
                               : static_cast<unsigned long>(windows.back().window.Number("xid"));
    }
    int Modals() const { return static_cast<int>(windows.size()); }
    bool Popup() const { return Has("popup"); }
    // The parts of the scroll bars where they show: side v or h, part up, down, slider,
    // pageup or pagedown.
    struct Part {
        std::string side, name;
        Rect at;
    };
    std::vector<Part> BarParts() const
    {
        std::vector<Part> out;
        for (const Item& bar : All("bar"))
            for (const char* name : {"up", "down", "slider", "pageup", "pagedown"})
                if (bar.Has(name))
                    out.push_back({bar.Word("side"), name, PlaceOf(bar, name)});
        return out;
    }
    bool MenuBarFocus() const { return First("menubar").Number("focus") != 0; }
};

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Session {
public:
    Session(std::string program, fs::path data, std::uint64_t seed, long actions,
            std::string logPath)
        : program_(std::move(program)),
          data_(std::move(data)),
          seed_(seed),
          budget_(actions),
          rng_(seed)
    {
        if (!logPath.empty())
            log_.open(logPath);
    }

    int Run()
    {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) {
            std::cerr << "realinput: cannot open the display "
                      << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") << "\n";
            return 2;
        }
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            std::cerr << "realinput: the X server has no XTEST extension\n";
            return 2;
        }
        windowManager_ = HasWindowManager();
        wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
        netWmPing_ = XInternAtom(display_, "_NET_WM_PING", False);
        // Qt answers a ping with a message to the root window for those who watch its
        // structure.
        XSelectInput(display_, DefaultRootWindow(display_), StructureNotifyMask);
        try {
            Prepare();
            Start();
            KnownRoads();
            while (done_ < budget_) {
                const int burst = Between(1, 4);
                for (int i = 0; i < burst && done_ < budget_; ++i) {
                    ++done_;
                    Act();
                }
                Check();
            }
            Finish();
        } catch (const Failure& f) {
            Report(f.what());
            Stop();
            return 1;
        }
        std::printf(
            "realinput: %ld actions, seed %llu, %s; %ld checks, %ld key probes, %ld Escape probes, "
            "%ld dialogs or boxes seen, %ld restarts after Exit, %ld clicks to give the main "
            "window the keyboard\n",
            done_, static_cast<unsigned long long>(seed_),
            windowManager_ ? "with a window manager" : "no window manager", checks_, keyProbes_,
            escapeProbes_, modalsSeen_, restarts_, focusClicks_);
        return 0;
    }

private:
    // ------------------------------------------------------------ randomness
    int Rand(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool Chance(int percent) { return Rand(100) < percent; }
    template <class T> T OneOf(std::initializer_list<T> values)
    {
        return *(values.begin() + Rand(static_cast<int>(values.size())));
    }

    void Note(const std::string& action)
    {
        const std::string line = "#" + std::to_string(done_) + " " + action;
        recent_.push_back(line);
        if (recent_.size() > 40)
            recent_.pop_front();
        if (log_)
            log_ << line << "\n" << std::flush;
    }

    [[noreturn]] void Fail(const std::string& what) { throw Failure(what); }

    void Report(const std::string& what)
    {
        std::ostringstream out;
        out << "realinput: FAILED: " << what << "\n  seed " << seed_ << ", after action " << done_
            << " of " << budget_
            << (windowManager_ ? ", under a window manager" : ", without a window manager")
            << "\n  replay with: scripts/realinput.sh " << seed_ << " " << budget_ << " "
            << (windowManager_ ? "openbox" : "xvfb") << "\n  last actions:\n";
        for (const auto& a : recent_)
            out << "    " << a << "\n";
        out << "  what the viewer reported last:\n";
        for (const Item& i : last_.items)
            if (i.kind == "frame" || i.kind == "window" || i.kind == "control" ||
                i.kind == "popup" || i.kind == "menubar" || i.kind == "focus" || i.kind == "state")
                out << "    " << i.kind << Fields(i) << "\n";
        out << "  the X server's keyboard focus: " << FocusName() << "\n";
        const std::string errors = ReadFile(dir_ / "stderr.log");
        if (!errors.empty())
            out << "  the viewer's standard error:\n" << errors.substr(0, 4000) << "\n";
        std::cerr << out.str();
        if (log_)
            log_ << out.str();
    }

    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    bool HasWindowManager()
    {
        const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return false;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        const bool found =
            XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW,
                               &type, &format, &items, &after, &value) == Success &&
            items == 1;
        if (value != nullptr)
            XFree(value);
        return found;
    }

    // ------------------------------------------------------------ the viewer
    void Prepare()
    {
        std::string pattern = (fs::temp_directory_path() / "talvo-realinput-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            Fail("cannot make a temporary directory");
        dir_ = pattern;
        fs::copy_file(data_, dir_ / "TALVO.DAT");
        dataBytes_ = ReadFile(dir_ / "TALVO.DAT");
        struct stat st {};
        stat((dir_ / "TALVO.DAT").c_str(), &st);
        dataTime_ = st.st_mtim;
        // The probe's socket, in a folder closed to everyone else.
        if (::mkdir((dir_ / "probe").c_str(), 0700) != 0)
            Fail("cannot make the probe's folder");
        socket_ = (dir_ / "probe" / "socket").string();
    }

    void Start()
    {
        fs::remove(socket_);
        pid_ = fork();
        if (pid_ < 0)
            Fail("cannot start the viewer");
        if (pid_ == 0) {
            if (chdir(dir_.c_str()) != 0)
                _exit(127);
            setenv("TALVO_PROBE_SOCKET", socket_.c_str(), 1);
            // With the accessibility bridge on, as under a screen reader: the page's
            // objects are made and told on every view the random user goes to.
            setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
            setenv("ASAN_OPTIONS", "exitcode=86:abort_on_error=0", 1);
            setenv("UBSAN_OPTIONS", "exitcode=87:print_stacktrace=1", 1);
            const int err = open("stderr.log", O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0)
                dup2(err, 2);
            execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        Note("start the viewer (pid " + std::to_string(pid_) + ")");
        const auto deadline = Clock::now() + PATIENCE;
        std::string seen = "no report";
        while (true) {
            const bool late = Clock::now() > deadline;
            CheckAlive();
            const auto r = Ask();
            // Started: its window is on the screen and has the keyboard.
            if (r && r->Has("frame") && r->Has("state") && HasKeyboard(r->FrameXid())) {
                last_ = *r;
                LoadCatalogue(*r);
                return;
            }
            if (r)
                seen = r->Has("frame") ? "its window, not active" : "no window";
            if (late)
                Fail("the viewer's window was not on the screen and active within " +
                     Seconds(PATIENCE) + " (" + seen + ")");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void LoadCatalogue(const struct Report& r)
    {
        catalogue_ = {};
        for (const Item& i : r.All("bowl"))
            catalogue_.bowls.insert(i.Text("name"));
        for (const Item& i : r.All("team"))
            catalogue_.teams.insert(i.Text("name"));
        for (const Item& i : r.All("season"))
            catalogue_.seasons.insert(static_cast<int>(i.Number("year")));
        catalogue_.bowlCount = r.State("bowls");
        catalogue_.teamCount = r.State("teams");
        if (catalogue_.bowlCount == 0)
            Fail("the viewer loaded no bowls from the data file");
    }

    // Whether the viewer still runs; an ended viewer must have ended normally.
    bool Ended(int* status)
    {
        const pid_t p = waitpid(pid_, status, WNOHANG);
        return p == pid_;
    }

    void CheckAlive()
    {
        int status = 0;
        if (!Ended(&status))
            return;
        pid_ = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !SanitizerSpoke()) {
            // The random user chose Exit (the menu, Alt with its letter): start again.
            Note("the viewer ended with status " + std::to_string(WEXITSTATUS(status)) +
                 "; starting it again");
            ++restarts_;
            Start();
            return;
        }
        std::ostringstream what;
        if (WIFSIGNALED(status))
            what << "the viewer died of signal " << WTERMSIG(status);
        else
            what << "the viewer ended with status " << WEXITSTATUS(status);
        Fail(what.str());
    }

    bool SanitizerSpoke()
    {
        const std::string errors = ReadFile(dir_ / "stderr.log");
        return errors.find("ERROR: AddressSanitizer") != std::string::npos ||
               errors.find("ERROR: LeakSanitizer") != std::string::npos ||
               errors.find("runtime error:") != std::string::npos;
    }

    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    void Finish()
    {
        Escapes(4);
        UntilKeysArrive("Ctrl+X");
        Note("Ctrl+X");
        Key(XK_x, ControlMask);
        const auto deadline = Clock::now() + PATIENCE;
        while (Clock::now() < deadline) {
            int status = 0;
            if (Ended(&status)) {
                pid_ = -1;
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    Fail("the viewer ended with status " + std::to_string(status) +
                         " after Ctrl+X");
                if (SanitizerSpoke())
                    Fail("the sanitizers reported an error");
                CheckData();
                Stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Fail("the viewer did not end within " + Seconds(PATIENCE) + " after Ctrl+X");
    }

    std::optional<struct Report> Ask()
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return std::nullopt;
        }
        timeval timeout{PATIENCE.count(), 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        const std::string request = "report\n";
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
            close(fd);
            return std::nullopt;
        }
        std::string text;
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        close(fd);
        if (text.size() < 4 || text.compare(text.size() - 4, 4, "end\n") != 0)
            return std::nullopt;
        struct Report r;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            Item item = talvo_probe::ParseItem(line);
            if (item.kind == "end")
                break;
            if (item.kind != "serial")
                r.text += line + "\n";
            if (item.kind == "window")
                r.windows.push_back({item, {}, {}});
            else if (item.kind == "control" && !r.windows.empty())
                r.windows.back().controls.push_back(item);
            else if (item.kind == "item" && !r.windows.empty())
                r.windows.back().rows.push_back(item);
            r.items.push_back(std::move(item));
        }
        return r;
    }

    static std::string Fields(const Item& i)
    {
        std::string out;
        for (const auto& [name, value] : i.fields)
            out += " " + name + "=" +
                   (name == "text" || name == "title" ? "\"" + i.Text(name) + "\"" : value);
        return out;
    }

    // Whether the X server sends the keys to the window `xid`: its keyboard focus is on
    // that window or on one inside it.
    bool HasKeyboard(unsigned long xid)
    {
        if (xid == 0)
            return false;
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        for (Window w = focus; w != None && w != PointerRoot;) {
            if (w == xid)
                return true;
            Window root = None, parent = None;
            Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display_, w, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree(children);
            if (w == root)
                return false;
            w = parent;
        }
        return false;
    }

    std::string FocusName()
    {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus == None          ? "none"
               : focus == PointerRoot ? "pointer root"
                                      : std::to_string(focus);
    }

    // Whether a key pressed now reaches what is open: an open pull-down holds the
    // keyboard; else the innermost dialog or box, or the main window, must have the X
    // server's keyboard focus (a window manager or Qt gives it a window some time after it
    // shows).
    bool ModalActive(const struct Report& r)
    {
        return r.Modals() > 0 && HasKeyboard(r.InnermostXid());
    }
    bool KeysArrive(const struct Report& r)
    {
        return r.Popup() || (r.Modals() > 0 ? ModalActive(r) : HasKeyboard(r.FrameXid()));
    }

    // Waits until the viewer has handled every X event sent to it so far: a _NET_WM_PING
    // sent to its main window comes back only once Qt has handled the events before it,
    // since it handles a connection's events in order. False when there is no main window
    // to ask (the viewer is starting again).
    bool Synced()
    {
        const Window window = FrameWindow();
        if (window == 0)
            return false;
        const pid_t viewer = pid_;
        const long stamp = ++pings_;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = wmProtocols_;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(netWmPing_);
        e.xclient.data.l[1] = stamp;
        e.xclient.data.l[2] = static_cast<long>(window);
        XSendEvent(display_, window, False, NoEventMask, &e);
        XFlush(display_);
        const auto deadline = Clock::now() + PATIENCE;
        while (Clock::now() < deadline) {
            while (XPending(display_) > 0) {
                XEvent got{};
                XNextEvent(display_, &got);
                if (got.type == ClientMessage && got.xclient.message_type == wmProtocols_ &&
                    static_cast<Atom>(got.xclient.data.l[0]) == netWmPing_ &&
                    got.xclient.data.l[1] == stamp)
                    return true;
            }
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            poll(&fd, 1, 100);
            CheckAlive();
            if (pid_ != viewer)
                return false;  // it ended (and started again): the ping went nowhere
        }
        Fail("the viewer did not answer a _NET_WM_PING within " + Seconds(PATIENCE) +
             ": it does not take its X events");
    }

    // A report once the viewer has taken every input given: it has handled its X events
    // (Synced), and two reports in a row are the same (what it posted to itself is done).
    struct Report Settled()
    {
        XSync(display_, False);
        Synced();
        std::optional<struct Report> previous;
        const auto deadline = Clock::now() + PATIENCE;
        while (true) {
            const bool late = Clock::now() > deadline;
            CheckAlive();
            auto r = Ask();
            if (r && previous && previous->text == r->text) {
                last_ = *r;
                return *r;
            }
            if (r)
                previous = r;
            if (late)
                Fail(std::string("the viewer did not settle within ") + Seconds(PATIENCE) +
                     (previous ? ": two reports in a row differed" : ": it gave no report"));
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    }

    // A settled report in which `holds` is true, waited for up to PATIENCE (a loaded
    // machine may deliver the input late); else the last settled one, for the caller to
    // tell what it saw.
    template <class Holds>
    struct Report SettledWhen(Holds holds, std::chrono::seconds patience = PATIENCE)
    {
        const auto deadline = Clock::now() + patience;
        struct Report r = Settled();
        while (!holds(r) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            r = Settled();
        }
        return r;
    }

    // ------------------------------------------------------------ X input
    void Pause(int ms = 8) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    void KeyCode(KeySym sym, bool press)
    {
        const ::KeyCode code = XKeysymToKeycode(display_, sym);
        if (code != 0)
            XTestFakeKeyEvent(display_, code, press ? True : False, CurrentTime);
    }

    void Key(KeySym sym, unsigned modifiers = 0)
    {
        if (modifiers & ControlMask)
            KeyCode(XK_Control_L, true);
        if (modifiers & ShiftMask)
            KeyCode(XK_Shift_L, true);
        if (modifiers & Mod1Mask)
            KeyCode(XK_Alt_L, true);
        KeyCode(sym, true);
        KeyCode(sym, false);
        if (modifiers & Mod1Mask)
            KeyCode(XK_Alt_L, false);
        if (modifiers & ShiftMask)
            KeyCode(XK_Shift_L, false);
        if (modifiers & ControlMask)
            KeyCode(XK_Control_L, false);
        XFlush(display_);
        Pause();
    }

    void TypeText(const std::string& text)
    {
        for (const char c : text) {
            if (c >= 'A' && c <= 'Z')
                Key(static_cast<KeySym>(XK_a + (c - 'A')), ShiftMask);
            else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                Key(static_cast<KeySym>(c));
            else if (c == ' ')
                Key(XK_space);
            else if (c == '-')
                Key(XK_minus);
        }
    }

    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XFlush(display_);
        Pause(4);
    }

    // Whether a point is on the screen and on a window, not on the bare desktop. The
    // random user clicks only there: a click on the desktop gives the keyboard away, as
    // it should. Asked of the X server at the moment, since the last report may be older
    // than a dialog that has just closed.
    bool OnViewer(int x, int y)
    {
        if (x < 0 || y < 0 || x >= DisplayWidth(display_, 0) || y >= DisplayHeight(display_, 0))
            return false;
        const ::Window root = DefaultRootWindow(display_);
        ::Window child = None;
        int wx = 0, wy = 0;
        return XTranslateCoordinates(display_, root, root, x, y, &wx, &wy, &child) && child != None;
    }

    bool Outside(int x, int y)
    {
        if (OnViewer(x, y))
            return false;
        Note("  (not given: " + std::to_string(x) + "," + std::to_string(y) +
             " is off the viewer's windows)");
        return true;
    }

    void Click(int x, int y, unsigned button = 1)
    {
        if (Outside(x, y))
            return;
        MoveTo(x, y);
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
        XFlush(display_);
        Pause();
    }

    void DoubleClick(int x, int y)
    {
        if (Outside(x, y))
            return;
        MoveTo(x, y);
        for (int i = 0; i < 2; ++i) {
            XTestFakeButtonEvent(display_, 1, True, CurrentTime);
            XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        }
        XFlush(display_);
        Pause();
    }

    void Drag(int x, int y, int toX, int toY)
    {
        if (Outside(x, y))
            return;
        MoveTo(x, y);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XFlush(display_);
        const int steps = Between(2, 6);
        for (int i = 1; i <= steps; ++i)
            MoveTo(x + (toX - x) * i / steps, y + (toY - y) * i / steps);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
        Pause();
    }

    Window FrameWindow() const { return static_cast<Window>(last_.FrameXid()); }

    void Maximise(bool on)
    {
        const Window w = FrameWindow();
        if (w == 0)
            return;
        if (!windowManager_) {
            // Without a window manager the user's maximise is the screen's size.
            if (on)
                XMoveResizeWindow(display_, w, 0, 0, DisplayWidth(display_, 0),
                                  DisplayHeight(display_, 0));
            else
                XMoveResizeWindow(display_, w, 80, 100, 500, 370);
            XFlush(display_);
            return;
        }
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = on ? 1 : 0;
        e.xclient.data.l[1] =
            static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        e.xclient.data.l[2] =
            static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        e.xclient.data.l[3] = 1;
        XSendEvent(display_, DefaultRootWindow(display_), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(display_);
    }

    void Resize(int w, int h)
    {
        const Window window = FrameWindow();
        if (window == 0)
            return;
        XResizeWindow(display_, window, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XFlush(display_);
    }

    // ------------------------------------------------------------ the actions
    std::string RandomText()
    {
        switch (Rand(6)) {
        case 0: return std::to_string(Between(1975, 2003));
        case 1: {
            std::string s;
            for (int n = Between(1, 10); n > 0; --n)
                s += static_cast<char>((Chance(50) ? 'a' : 'A') + Rand(26));
            return s;
        }
        case 2:
        case 3: {
            const auto& names = Chance(50) ? catalogue_.bowls : catalogue_.teams;
            if (names.empty())
                return "Rose";
            auto it = names.begin();
            std::advance(it, Rand(static_cast<int>(names.size())));
            return *it;
        }
        case 4: return std::to_string(Rand(100000));
        default: return "";
        }
    }

    static bool IsExit(const Item& menu)
    {
        return menu.Text("text").find("xit") != std::string::npos;
    }

    void Act()
    {
        const struct Report& r = last_;
        if (Chance(6)) {
            WindowAction();
            Settled();  // the next pointer action aims at the window's new place
            return;
        }
        if (r.Popup() && Chance(70)) {
            PopupAction();
            return;
        }
        if (r.Modals() > 0 && Chance(85)) {
            DialogAction();
            return;
        }
        MainAction();
    }

    void WindowAction()
    {
        switch (Rand(6)) {
        case 0: {
            static const int tiny[][2] = {{1, 1}, {2, 2}, {1, 300}, {300, 1}, {20, 20}};
            const auto& s = tiny[Rand(5)];
            Note("resize to " + std::to_string(s[0]) + "x" + std::to_string(s[1]));
            Resize(s[0], s[1]);
            break;
        }
        case 1: {
            static const int huge[][2] = {{3000, 2500}, {8000, 6000}, {1280, 1024}, {30000, 200}};
            const auto& s = huge[Rand(4)];
            Note("resize to " + std::to_string(s[0]) + "x" + std::to_string(s[1]));
            Resize(s[0], s[1]);
            break;
        }
        case 2:
            Note("maximise");
            Maximise(true);
            break;
        case 3:
            Note("restore");
            Maximise(false);
            break;
        default: {
            const int w = Between(200, 900), h = Between(150, 800);
            Note("resize to " + std::to_string(w) + "x" + std::to_string(h));
            Resize(w, h);
            break;
        }
        }
        // A window of 1 x 1 gets its size back soon, so that the rest has a window to use.
        lastWasTiny_ = true;
    }

    void PopupAction()
    {
        const auto items = last_.All("popup");
        switch (Rand(5)) {
        case 0:
        case 1: {
            const Item& item =
                items[static_cast<std::size_t>(Rand(static_cast<int>(items.size())))];
            const Rect r = PlaceOf(item, "at");
            Note("click the pull-down's " + item.Text("text"));
            Click(r.Cx(), r.Cy());
            break;
        }
        case 2:
            Note("Escape on the pull-down");
            Key(XK_Escape);
            break;
        case 3:
            Note("Down, Enter on the pull-down");
            Key(XK_Down);
            Key(XK_Return);
            break;
        default:
            Note("Left on the pull-down");
            Key(XK_Left);
            break;
        }
    }

    void DialogAction()
    {
        // The innermost dialog's or box's: what is under it takes no input.
        std::vector<Item> controls, items;
        if (!last_.windows.empty()) {
            controls = last_.windows.back().controls;
            items = last_.windows.back().rows;
        }
        switch (Rand(12)) {
        case 0:
        case 1: {
            const std::string text = RandomText();
            if (Chance(50)) {
                Note("select all and type \"" + text + "\"");
                Key(XK_a, ControlMask);
            } else {
                Note("type \"" + text + "\"");
            }
            TypeText(text);
            break;
        }
        case 2:
            Note("Enter");
            Key(XK_Return);
            break;
        case 3:
            Note("Escape");
            Key(XK_Escape);
            break;
        case 4:
            Note("Tab");
            Key(XK_Tab, Chance(30) ? ShiftMask : 0);
            break;
        case 5:
        case 6:
            if (!items.empty()) {
                const Item& item =
                    items[static_cast<std::size_t>(Rand(static_cast<int>(items.size())))];
                const Rect r = PlaceOf(item, "at");
                const bool twice = Chance(40);
                Note(std::string(twice ? "double-click" : "click") + " the list's " +
                     item.Text("text"));
                if (twice)
                    DoubleClick(r.Cx(), r.Cy());
                else
                    Click(r.Cx(), r.Cy());
                break;
            }
            [[fallthrough]];
        case 7:
        case 8:
            if (!controls.empty()) {
                const Item& c =
                    controls[static_cast<std::size_t>(Rand(static_cast<int>(controls.size())))];
                const Rect r = PlaceOf(c, "at");
                Note("click the " + c.Word("kind") + " " + c.Text("text"));
                Click(r.Cx(), r.Cy());
                break;
            }
            [[fallthrough]];
        case 9:
            Note(OneOf<const char*>({"Down", "Up", "PageDown"}) + std::string(" in the dialog"));
            Key(OneOf<KeySym>({XK_Down, XK_Up, XK_Next}));
            break;
        case 10:
            Note("Backspace");
            Key(XK_BackSpace);
            break;
        default: MainAction(); break;
        }
    }

    void MainAction()
    {
        const struct Report& r = last_;
        const Rect client = r.Client();
        switch (Rand(22)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            const KeySym k =
                OneOf<KeySym>({XK_n, XK_p, XK_space, XK_n, XK_p, XK_o, XK_q, XK_1, XK_z});
            const bool shift = Chance(20);
            Note(std::string("key ") + XKeysymToString(k) + (shift ? " with Shift" : ""));
            Key(k, shift ? ShiftMask : 0);
            break;
        }
        case 4:
        case 5: {
            const KeySym k = OneOf<KeySym>(
                {XK_Up, XK_Down, XK_Left, XK_Right, XK_Prior, XK_Next, XK_Home, XK_End});
            Note(std::string("key ") + XKeysymToString(k));
            Key(k);
            break;
        }
        case 6:
        case 7: {
            const KeySym k = OneOf<KeySym>({XK_y, XK_b, XK_t, XK_a, XK_y});
            Note(std::string("Ctrl+") + XKeysymToString(k));
            Key(k, ControlMask);
            break;
        }
        case 8:
            Note("F1");
            Key(XK_F1);
            break;
        case 9:
            Note("Alt alone");
            Key(XK_Alt_L);
            break;
        case 10:
            Note("Alt+O");
            Key(XK_o, Mod1Mask);
            break;
        case 11: {
            const KeySym k = OneOf<KeySym>({XK_Escape, XK_Return, XK_Tab, XK_Right, XK_Down});
            Note(std::string("key ") + XKeysymToString(k));
            Key(k);
            break;
        }
        case 12:
        case 13: {
            std::vector<Item> menus;
            for (const Item& m : r.All("menu"))
                if (!IsExit(m))
                    menus.push_back(m);
            if (!menus.empty()) {
                const Item& m =
                    menus[static_cast<std::size_t>(Rand(static_cast<int>(menus.size())))];
                const Rect place = PlaceOf(m, "at");
                Note("click the menu's " + m.Text("text"));
                Click(place.Cx(), place.Cy());
            }
            break;
        }
        case 14:
        case 15: {
            // A double-click on a text the last paint drew: names lead to their views.
            const auto drawn = r.All("drawn");
            if (drawn.empty() || client.Empty()) {
                Note("double-click in the client");
                DoubleClick(client.x + Rand(std::max(1, client.w)),
                            client.y + Rand(std::max(1, client.h)));
                break;
            }
            const Item& d = drawn[static_cast<std::size_t>(Rand(static_cast<int>(drawn.size())))];
            const int x = client.x + static_cast<int>(d.Number("x")) + 3;
            const int y = client.y + client.h - static_cast<int>(d.Number("y")) - 4;
            Note("double-click \"" + d.Text("text") + "\" at " + std::to_string(x) + "," +
                 std::to_string(y));
            DoubleClick(x, y);
            break;
        }
        case 16:
        case 17:
        case 18: {
            const auto parts = r.BarParts();
            if (parts.empty())
                break;
            const auto& p = parts[static_cast<std::size_t>(Rand(static_cast<int>(parts.size())))];
            const Rect place = p.at;
            if (place.Empty())
                break;
            if (p.name == "slider" && Chance(70)) {
                const bool vertical = p.side == "v";
                const int by = Between(-300, 300);
                Note("drag the " + p.side + " slider by " + std::to_string(by));
                Drag(place.Cx(), place.Cy(), place.Cx() + (vertical ? 0 : by),
                     place.Cy() + (vertical ? by : 0));
            } else {
                Note("click the " + p.side + " bar's " + p.name);
                Click(place.Cx(), place.Cy());
            }
            break;
        }
        case 19: {
            const unsigned button = static_cast<unsigned>(OneOf({4, 5, 4, 5, 6, 7}));
            Note("wheel button " + std::to_string(button) + " over the client");
            Click(client.Cx(), client.Cy(), button);
            break;
        }
        case 20:
            if (lastWasTiny_) {
                lastWasTiny_ = false;
                Note("resize back to 500x370");
                Resize(500, 370);
                Settled();
                break;
            }
            [[fallthrough]];
        default: {
            const int x = client.x + Rand(std::max(1, client.w)),
                      y = client.y + Rand(std::max(1, client.h));
            Note("click in the client at " + std::to_string(x) + "," + std::to_string(y));
            Click(x, y);
            break;
        }
        }
    }

    // ------------------------------------------------------------ known roads
    // Roads on which keys were once lost or the bars once showed another place than the
    // view, walked with real input before the random part.
    void Expect(bool holds, const std::string& what)
    {
        if (!holds)
            Fail("known road: " + what);
    }

    void KnownRoads()
    {
        Note("road: Ctrl+Y, 1987, Enter");
        Key(XK_y, ControlMask);
        Expect(SettledWhen([this](const struct Report& x) {
                   return YearDialogActive(x);
               }).Modals() == 1,
               "Ctrl+Y did not open the Year dialog");
        Expect(ModalActive(last_), "the Year dialog did not become the active window");
        TypeText("1987");
        Key(XK_Return);
        struct Report r = SettledWhen([](const struct Report& x) { return x.Modals() == 0; });
        Expect(r.Modals() == 0 && r.State("view") == 1 && r.State("year") == 1987,
               "the Year dialog did not show 1987");

        Note("road: click Options, Escape, n");
        const auto menus = r.All("menu");
        Expect(!menus.empty(), "no menu bar reported");
        const Rect options = PlaceOf(menus[0], "at");
        Click(options.Cx(), options.Cy());
        Expect(SettledWhen([](const struct Report& x) { return x.Popup(); }).Popup(),
               "clicking Options opened no pull-down");
        Key(XK_Escape);
        Expect(!SettledWhen([](const struct Report& x) { return !x.Popup(); }).Popup(),
               "Escape did not close the pull-down");
        UntilKeysArrive("the key n");
        Key(XK_n);
        r = SettledWhen([](const struct Report& x) { return x.State("year") == 1988; });
        Expect(r.State("year") == 1988,
               "after Options and Escape the key n did not step the year (year " +
                   std::to_string(r.State("year")) + ")");

        Note("road: Alt alone, Ctrl+Y, Escape");
        Key(XK_Alt_L);
        Settled();
        Key(XK_y, ControlMask);
        Expect(SettledWhen([this](const struct Report& x) {
                   return YearDialogActive(x);
               }).Modals() == 1,
               "after Alt alone Ctrl+Y did not open the Year dialog");
        Expect(ModalActive(last_), "the Year dialog did not become the active window");
        Key(XK_Escape);
        Expect(SettledWhen([](const struct Report& x) { return x.Modals() == 0; }).Modals() == 0,
               "Escape did not close the Year dialog");

        Note("road: scroll down, then double-click a bowl name");
        for (const auto& p : last_.BarParts())
            if (p.side == "v" && p.name == "down")
                for (int i = 0; i < 3; ++i)
                    Click(p.at.Cx(), p.at.Cy());
        r = SettledWhen([](const struct Report& x) { return x.State("scrollline") == 3; });
        Expect(r.State("scrollline") == 3,
               "three clicks on the down arrow did not scroll three lines");
        CheckState(r);
        const Rect client = r.Client();
        for (const Item& d : r.All("drawn")) {
            const int x = client.x + static_cast<int>(d.Number("x")) + 3;
            const int y = client.y + client.h - static_cast<int>(d.Number("y")) - 4;
            if (d.Number("colour") != 13 || catalogue_.bowls.count(d.Text("text")) == 0 ||
                !OnViewer(x, y) || y < client.y || y >= client.y + client.h)
                continue;
            DoubleClick(x, y);
            r = SettledWhen([](const struct Report& x) { return x.State("view") == 2; });
            Expect(r.State("view") == 2 && r.State("scrollline") == 0,
                   "the double-click did not show the bowl from the top");
            CheckState(r);  // the bars at 0 with the view
            return;
        }
        Fail("known road: no bowl name on the screen to double-click");
    }

    // ------------------------------------------------------------ the checks
    talvo_test::ViewState StateOf(const struct Report& r) const
    {
        talvo_test::ViewState s;
        s.viewMode = r.State("view");
        s.currentBowl = r.State("bowl");
        s.currentTeam = r.State("team");
        s.scrollLine = r.State("scrollline");
        s.scrollX = r.State("scrollx");
        s.pageWidth = r.State("pagewidth");
        s.pickCount = r.State("picks");
        for (const Item& b : r.All("bar")) {
            if (b.Word("side") == "v")
                s.verticalBar = static_cast<int>(b.Number("pos"));
            else
                s.horizontalBar = static_cast<int>(b.Number("pos"));
        }
        for (const Item& p : r.All("pick"))
            s.picks.push_back(
                {static_cast<int>(p.Number("kind")), p.Number("terminated") == 1, p.Text("text")});
        for (const Item& d : r.All("drawn"))
            s.drawn.push_back({d.Number("colour"), d.Text("text")});
        return s;
    }

    void CheckData()
    {
        struct stat st {};
        if (stat((dir_ / "TALVO.DAT").c_str(), &st) != 0)
            Fail("the data file is gone");
        if (st.st_mtim.tv_sec != dataTime_.tv_sec || st.st_mtim.tv_nsec != dataTime_.tv_nsec)
            Fail("the data file's time stamp changed");
        if (ReadFile(dir_ / "TALVO.DAT") != dataBytes_)
            Fail("the data file's bytes changed");
    }

    void CheckState(const struct Report& r)
    {
        const std::string broken = talvo_test::BrokenInvariant(StateOf(r), catalogue_);
        if (!broken.empty())
            Fail(broken);
    }

    bool YearDialogActive(const struct Report& x) { return x.Modals() == 1 && ModalActive(x); }

    // Waits until a key pressed now reaches what is open; fails when it never does.
    // A window manager or Qt activates a window soon after it shows, or after a dialog
    // over it has closed; now and then none does (a window manager's focus going back as
    // the dialog goes), and a person then clicks the main window. So does the random user,
    // counted, when no window of the viewer has the keyboard a while later.
    void UntilKeysArrive(const std::string& before)
    {
        const auto arrive = [this](const struct Report& x) { return KeysArrive(x); };
        struct Report r = SettledWhen(arrive, FOCUS_GRACE);
        if (!KeysArrive(r) && !r.Client().Empty()) {
            ++focusClicks_;
            Note("no window of the viewer has the keyboard: a click in the main window");
            Click(r.Client().Cx(), r.Client().Cy());
            r = SettledWhen(arrive);
        }
        if (!KeysArrive(r))
            Fail("before " + before + ": " +
                 (r.Modals() > 0 ? "the innermost dialog or box" : std::string("the main window")) +
                 " did not become the active window within " + Seconds(PATIENCE));
    }

    // Escape, up to `most` times, until no dialog, box or pull-down is open.
    bool Escapes(int most)
    {
        for (int i = 0; i < most; ++i) {
            if (last_.Modals() == 0 && !last_.Popup() && !last_.MenuBarFocus())
                return true;
            UntilKeysArrive("Escape");
            Note("Escape (closing what is open)");
            const int modals = last_.Modals();
            const bool popup = last_.Popup();
            const bool menubar = last_.MenuBarFocus();
            Key(XK_Escape);
            SettledWhen([&](const struct Report& x) {
                return x.Modals() < modals || (popup && !x.Popup()) ||
                       (menubar && !popup && !x.MenuBarFocus());
            });
        }
        return last_.Modals() == 0 && !last_.Popup();
    }

    void Check()
    {
        ++checks_;
        struct Report r = Settled();
        CheckState(r);
        CheckData();
        if (r.Modals() > 0)
            ++modalsSeen_;
        // Every dialog and box gives way to Escape.
        if ((r.Modals() > 0 || r.Popup()) && Chance(25)) {
            ++escapeProbes_;
            const int open = r.Modals();
            if (!Escapes(open + 2))
                Fail("Escape does not close the open dialog, box or pull-down");
            r = last_;
        }
        // With nothing open the keys reach the program: n steps the view, p steps back;
        // on the title screen Ctrl+Y opens the Year dialog and Escape closes it.
        if (r.Modals() == 0 && !r.Popup() && Chance(30))
            KeyProbe(r);
    }

    void KeyProbe(const struct Report& before)
    {
        ++keyProbes_;
        const int mode = before.State("view");
        if (mode >= 1 && mode <= 3) {
            const char* field = mode == 1 ? "year" : mode == 2 ? "bowl" : "team";
            const int count = mode == 1   ? static_cast<int>(catalogue_.seasons.size())
                              : mode == 2 ? catalogue_.bowlCount
                                          : catalogue_.teamCount;
            UntilKeysArrive("the key n");
            Note("probe: key n");
            Key(XK_n);
            const int was = before.State(field);
            const struct Report after = SettledWhen([&](const struct Report& x) {
                return x.Modals() > 0 || x.State(field) != was || count <= 1;
            });
            if (after.Modals() > 0)
                return;  // the step showed a refused season's box: the keys arrived
            if (count > 1 && after.State(field) == before.State(field))
                Fail(std::string("the key n did not reach the program: ") + field + " stayed " +
                     std::to_string(before.State(field)) +
                     (before.MenuBarFocus() ? " (the menu bar held the keyboard)" : ""));
            CheckState(after);
            Note("probe: key p");
            Key(XK_p);
            Settled();
            return;
        }
        UntilKeysArrive("Ctrl+Y");
        Note("probe: Ctrl+Y");
        Key(XK_y, ControlMask);
        const struct Report after =
            SettledWhen([this](const struct Report& x) { return YearDialogActive(x); });
        if (after.Modals() != 1)
            Fail("Ctrl+Y did not open the Year dialog" +
                 std::string(before.MenuBarFocus() ? " (the menu bar held the keyboard)" : ""));
        if (!ModalActive(after))
            Fail("the Year dialog did not become the active window within " + Seconds(PATIENCE));
        Note("probe: Escape");
        Key(XK_Escape);
        if (SettledWhen([](const struct Report& x) { return x.Modals() == 0; }).Modals() != 0)
            Fail("Escape did not close the Year dialog");
    }

    std::string program_;
    fs::path data_;
    std::uint64_t seed_;
    long budget_;
    std::mt19937_64 rng_;
    std::ofstream log_;
    Display* display_ = nullptr;
    bool windowManager_ = false;
    Atom wmProtocols_ = None;
    Atom netWmPing_ = None;
    long pings_ = 0;
    fs::path dir_;
    std::string socket_;
    std::string dataBytes_;
    timespec dataTime_{};
    pid_t pid_ = -1;
    struct Report last_;
    talvo_test::CatalogueNames catalogue_;
    std::deque<std::string> recent_;
    long done_ = 0;
    long checks_ = 0;
    long keyProbes_ = 0;
    long escapeProbes_ = 0;
    long modalsSeen_ = 0;
    long restarts_ = 0;
    long focusClicks_ = 0;
    bool lastWasTiny_ = false;
};

}  // namespace

// A window of the viewer can go at any moment (the random user chose Exit, a dialog
// closed): a request about a window that is gone is no fault. Any other X error is.
static int OnXError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow)
        return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "realinput: X error: %s (request %d)\n", text, error->request_code);
    std::exit(2);
}

int main(int argc, char** argv)
{
    std::string program;
    std::string data;
    std::string log;
    std::uint64_t seed = 19871231;
    long actions = 500;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--program")
            program = value;
        else if (option == "--data")
            data = value;
        else if (option == "--seed")
            seed = std::stoull(value);
        else if (option == "--actions")
            actions = std::stol(value);
        else if (option == "--log")
            log = value;
        else {
            std::cerr << "realinput: unknown option " << option << "\n";
            return 2;
        }
    }
    if (program.empty() || data.empty()) {
        std::cerr << "usage: realinput --program TALVO --data FILE [--seed N] [--actions N] [--log "
                     "FILE]\n";
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    XSetErrorHandler(OnXError);
    program = fs::absolute(program).string();  // the viewer runs in a directory of its own
    return Session(program, data, seed, actions, log).Run();
}
