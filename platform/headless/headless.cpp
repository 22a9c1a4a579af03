// The headless driver: fixed metrics, a scripted user and readable records.
#include "platform/headless/headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "escape/escape.h"

using namespace winsys;

namespace headless {
namespace {

constexpr LONG COLUMN_WIDTH = 8;
constexpr LONG ASCENDER = 12;
constexpr LONG DESCENDER = 4;
constexpr LONG LINE = 16;
constexpr int FORCED_LIMIT = 10000;

struct Records {
    LONG screenCx = 1024;
    LONG screenCy = 768;
    std::deque<std::function<void()>> script;
    int forced = 0;

    std::vector<Beep> beeps;
    std::vector<Box> boxes;
    std::vector<Dialog> dialogs;
    std::vector<LONG> pointers;
    std::vector<LONG> busyPointers;
    std::vector<HWND> menuBarOpenings;
    std::map<HWND, int> paints;
    long textMeasures = 0;

    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    HWND hbar = NULLHANDLE;
    HWND vbar = NULLHANDLE;
    ScrollState hstate{0, 0, 0, true};
    ScrollState vstate{0, 0, 0, true};
    std::vector<DrawOp> drawing;
};

Records& R()
{
    static Records records;
    return records;
}

void Step(std::function<void()> step) { R().script.push_back(std::move(step)); }

HWND Bar(bool vertical)
{
    const Window* f = Find(MainFrame());
    if (f == nullptr)
        return NULLHANDLE;
    return WinWindowFromID(f->hwnd, vertical ? FID_VERTSCROLL : FID_HORZSCROLL);
}

// The running dialog, or NULLHANDLE.
HWND RunningDialog()
{
    const Window* w = Find(ActiveModal());
    return w != nullptr && w->kind == WindowKind::Dialog ? w->hwnd : NULLHANDLE;
}

HWND DialogList()
{
    const Window* d = Find(RunningDialog());
    if (d == nullptr)
        return NULLHANDLE;
    for (HWND child : d->children)
        if (const Window* c = Find(child); c != nullptr && c->kind == WindowKind::ListBox)
            return child;
    return NULLHANDLE;
}

void Remember(const Window& w)
{
    Records& r = R();
    if (w.hwnd == r.hbar || w.hwnd == r.vbar) {
        ScrollState& s = w.hwnd == r.hbar ? r.hstate : r.vstate;
        s = ScrollState{w.position, w.first, w.last, w.enabled};
    }
}

class HeadlessDriver final : public Driver {
public:
    void Start() override
    {
        Records& r = R();
        r.frame = r.client = r.hbar = r.vbar = NULLHANDLE;
        r.paints.clear();
    }

    LONG ScreenWidth() override { return R().screenCx; }
    LONG ScreenHeight() override { return R().screenCy; }

    FrameMetrics QueryFrameMetrics(const Window&) override { return FrameMetrics{4, 20, 20, 16}; }

    FONTMETRICS QueryFontMetrics(const Window&) override
    {
        FONTMETRICS fm{};
        std::strncpy(fm.szFacename, "Headless Fixed", sizeof fm.szFacename - 1);
        fm.lEmHeight = LINE;
        fm.lXHeight = 8;
        fm.lMaxAscender = ASCENDER;
        fm.lMaxDescender = DESCENDER;
        fm.lAveCharWidth = COLUMN_WIDTH;
        fm.lMaxCharInc = COLUMN_WIDTH;
        fm.lMaxBaselineExt = LINE;
        return fm;
    }

    LONG TextWidth(const Window&, const char*, LONG count) override
    {
        ++R().textMeasures;
        return count > 0 ? count * COLUMN_WIDTH : 0;
    }

    void DialogFontUnits(LONG& avgCharWidth, LONG& charHeight) override
    {
        avgCharWidth = COLUMN_WIDTH;
        charHeight = LINE;
    }

    void Created(const Window& w) override
    {
        Records& r = R();
        if (w.kind == WindowKind::Frame && w.hwnd == MainFrame())
            r.frame = w.hwnd;
        if (w.parent == r.frame && r.frame != NULLHANDLE) {
            if (w.kind == WindowKind::Client)
                r.client = w.hwnd;
            if (w.kind == WindowKind::ScrollBar)
                (w.vertical ? r.vbar : r.hbar) = w.hwnd;
        }
        Remember(w);
    }

    void Destroyed(const Window& w) override { Remember(w); }

    void Changed(const Window& w, Change what) override
    {
        if (what == Change::Painted) {
            ++R().paints[w.hwnd];
            if (w.hwnd == R().client)
                R().drawing = w.drawing;
        }
        Remember(w);
    }

    void ModalStarted(const Window& w) override
    {
        if (w.kind != WindowKind::MessageBox)
            return;
        const Window* frame = Find(MainFrame());
        R().boxes.push_back(
            Box{w.text, w.caption, w.boxStyle, w.owner, w.id, frame != nullptr && frame->visible});
    }

    void ModalEnded(const Window& w) override
    {
        if (w.kind == WindowKind::Dialog && w.dialogTemplate != nullptr)
            R().dialogs.push_back(Dialog{w.dialogTemplate->id, w.result});
    }

    bool WaitForInput() override
    {
        Records& r = R();
        if (!r.script.empty()) {
            r.forced = 0;
            std::function<void()> step = std::move(r.script.front());
            r.script.pop_front();
            step();
            return true;
        }
        // The script has run out: end whatever waits, so that every run ends.
        if (++r.forced > FORCED_LIMIT) {
            std::fprintf(stderr,
                         "headless: the program still runs after %d forced actions "
                         "(answering its boxes, escaping its dialogs, closing its window); "
                         "aborting\n",
                         FORCED_LIMIT);
            std::abort();
        }
        const Window* modal = Find(ActiveModal());
        if (modal != nullptr && modal->kind == WindowKind::MessageBox) {
            input::MessageBoxAnswered(modal->hwnd, MBID_OK);
            return true;
        }
        if (modal != nullptr) {
            input::Key(KC_VIRTUALKEY, 1, 0, 0x1B, VK_ESC);
            input::Key(KC_VIRTUALKEY | KC_KEYUP, 1, 0, 0x1B, VK_ESC);
            return true;
        }
        if (MainFrame() != NULLHANDLE) {
            input::Close(MainFrame());
            return true;
        }
        return false;
    }

    void Beep(ULONG frequency, ULONG durationMs) override
    {
        R().beeps.push_back(headless::Beep{frequency, durationMs});
    }

    void SetPointer(LONG id) override { R().pointers.push_back(id); }

    void DrawWhileBusy() override { R().busyPointers.push_back(winsys::CurrentPointer()); }

    void OpenMenuBar(const Window& frame) override { R().menuBarOpenings.push_back(frame.hwnd); }
};

USHORT KeyFlags(USHORT virtualKey, USHORT character, UCHAR scan, USHORT flags)
{
    if (virtualKey != 0)
        flags |= KC_VIRTUALKEY;
    if (character != 0)
        flags |= KC_CHAR;
    if (scan != 0)
        flags |= KC_SCANCODE;
    return flags;
}

void Describe(std::string& out, const std::string& bytes)
{
    out += '"';
    escape::AppendEscaped(out, bytes,
                          {.nonAscii = true, .backslash = true, .quote = true, .upper = true});
    out += '"';
}

}  // namespace

void Reset() { R() = Records{}; }

void SetScreenSize(LONG cx, LONG cy)
{
    R().screenCx = cx;
    R().screenCy = cy;
}

// ---------------------------------------------------------------- the script
void KeyPress(USHORT virtualKey, USHORT character, UCHAR scan, USHORT flags)
{
    const USHORT f = KeyFlags(virtualKey, character, scan, flags);
    Step([=] { input::Key(f, 1, scan, character, virtualKey); });
}

void KeyRelease(USHORT virtualKey, USHORT character, UCHAR scan, USHORT flags)
{
    const USHORT f = KeyFlags(virtualKey, character, scan, flags) | KC_KEYUP;
    Step([=] { input::Key(f, 1, scan, character, virtualKey); });
}

void Char(USHORT character)
{
    const USHORT vk = character == ' ' ? VK_SPACE : 0;
    KeyPress(vk, character);
    KeyRelease(vk, character);
}

void Ctrl(char letter)
{
    KeyPress(0, USHORT(UCHAR(letter)), 0, KC_CTRL);
    KeyRelease(0, USHORT(UCHAR(letter)), 0, KC_CTRL);
}

void Enter()
{
    KeyPress(VK_NEWLINE, '\r');
    KeyRelease(VK_NEWLINE, '\r');
}

void Escape()
{
    KeyPress(VK_ESC, 0x1B);
    KeyRelease(VK_ESC, 0x1B);
}

void Tab()
{
    KeyPress(VK_TAB, 0x09);
    KeyRelease(VK_TAB, 0x09);
}

void BackTab()
{
    KeyPress(VK_BACKTAB, 0, 0, KC_SHIFT);
    KeyRelease(VK_BACKTAB, 0, 0, KC_SHIFT);
}

void F1()
{
    KeyPress(VK_F1);
    KeyRelease(VK_F1);
}

void F10()
{
    KeyPress(VK_F10);
    KeyRelease(VK_F10);
}

void DoubleClick(LONG x, LONG y)
{
    Step([=] { input::DoubleClick(MainClient(), x, y); });
}

void Resize(LONG cx, LONG cy)
{
    Step([=] { input::FrameSized(MainFrame(), cx, cy); });
}

void Close()
{
    Step([] { input::Close(MainFrame()); });
}

void Menu(USHORT id)
{
    Step([=] { input::MenuChosen(MainFrame(), id); });
}

void Scroll(bool vertical, USHORT command)
{
    Step([=] {
        const HWND bar = Bar(vertical);
        const Window* w = Find(bar);
        input::ScrollBar(bar, command, w != nullptr ? w->position : 0);
    });
}

void DragSlider(bool vertical, std::vector<SHORT> positions)
{
    for (SHORT p : positions)
        Step([=] { input::ScrollBar(Bar(vertical), SB_SLIDERTRACK, p); });
    const SHORT last = positions.empty() ? 0 : positions.back();
    Step([=] { input::ScrollBar(Bar(vertical), SB_SLIDERPOSITION, last); });
    Step([=] { input::ScrollBar(Bar(vertical), SB_ENDSCROLL, last); });
}

void Type(const std::string& text)
{
    for (unsigned char c : text)
        Char(c);
}

void SetEntry(USHORT id, const std::string& text)
{
    Step([=] {
        const HWND entry = WinWindowFromID(RunningDialog(), id);
        if (entry != NULLHANDLE)
            input::EntryEdited(entry, text);
    });
}

void ClickItem(SHORT index)
{
    Step([=] {
        if (const HWND list = DialogList())
            input::ListClicked(list, index);
    });
}

void DoubleClickItem(SHORT index)
{
    Step([=] {
        if (const HWND list = DialogList())
            input::ListDoubleClicked(list, index);
    });
}

void PressButton(USHORT id)
{
    Step([=] {
        const HWND button = WinWindowFromID(RunningDialog(), id);
        if (button != NULLHANDLE)
            input::ButtonPressed(button);
    });
}

void AnswerBox()
{
    Step([] {
        const Window* w = Find(ActiveModal());
        if (w != nullptr && w->kind == WindowKind::MessageBox)
            input::MessageBoxAnswered(w->hwnd, MBID_OK);
    });
}

void Call(std::function<void()> step) { Step(std::move(step)); }

// ---------------------------------------------------------------- the records
const std::vector<Beep>& Beeps() { return R().beeps; }
const std::vector<HWND>& MenuBarOpenings() { return R().menuBarOpenings; }
const std::vector<Box>& Boxes() { return R().boxes; }
const std::vector<Dialog>& Dialogs() { return R().dialogs; }
const std::vector<LONG>& PointerHistory() { return R().pointers; }
const std::vector<LONG>& BusyHistory() { return R().busyPointers; }

long TextMeasures() { return R().textMeasures; }

int Paints(HWND hwnd)
{
    auto it = R().paints.find(hwnd);
    return it == R().paints.end() ? 0 : it->second;
}

ScrollState ScrollBarState(bool vertical)
{
    if (const Window* w = Find(vertical ? R().vbar : R().hbar))
        Remember(*w);
    return vertical ? R().vstate : R().hstate;
}

HWND MainClient() { return R().client; }

const std::vector<DrawOp>& Drawing() { return R().drawing; }

std::string FocusedLinkText()
{
    const Window* client = Find(R().client);
    const DrawOp* op = client != nullptr ? FocusedLink(*client) : nullptr;
    return op != nullptr ? op->text : std::string();
}

std::string DescribeDrawing()
{
    std::string out;
    char line[96];
    for (const DrawOp& op : R().drawing) {
        switch (op.type) {
        case DrawOp::Type::Text:
            std::snprintf(line, sizeof line, "text %d %d %d ", int(op.from.x), int(op.from.y),
                          int(op.colour));
            out += line;
            Describe(out, op.text);
            out += '\n';
            break;
        case DrawOp::Type::Line:
            std::snprintf(line, sizeof line, "line %d %d %d %d %d\n", int(op.from.x),
                          int(op.from.y), int(op.to.x), int(op.to.y), int(op.colour));
            out += line;
            break;
        case DrawOp::Type::Fill:
            std::snprintf(line, sizeof line, "fill %d %d %d %d %d\n", int(op.rect.xLeft),
                          int(op.rect.yBottom), int(op.rect.xRight), int(op.rect.yTop),
                          int(op.colour));
            out += line;
            break;
        }
    }
    for (bool vertical : {false, true}) {
        const ScrollState s = ScrollBarState(vertical);
        std::snprintf(line, sizeof line, "%s pos %d range %d %d %s\n",
                      vertical ? "vscroll" : "hscroll", int(s.position), int(s.first), int(s.last),
                      s.enabled ? "enabled" : "disabled");
        out += line;
    }
    return out;
}

}  // namespace headless

namespace winsys {
Driver& TheDriver()
{
    static headless::HeadlessDriver driver;
    return driver;
}
}  // namespace winsys
