// The message queue: posting and sending, the loop's take (posted messages, queued
// input, paints of invalid windows) and dispatch.
#include "platform/core/core_internal.h"

namespace winsys {
namespace detail {

void Post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    QueueItem item;
    item.msg = QMSG{hwnd, msg, mp1, mp2, 0, POINTL{0, 0}};
    S().queue.push_back(std::move(item));
}

void Queue(Input in)
{
    if (!S().initialized)
        return;
    QueueItem item;
    item.isInput = true;
    item.input = std::move(in);
    S().queue.push_back(std::move(item));
}

namespace {

HWND FindInvalid()
{
    for (const auto& [hwnd, w] : S().windows)
        if (w->invalid)
            return hwnd;
    return NULLHANDLE;
}

}  // namespace

bool NextMessage(QMSG& qmsg)
{
    for (;;) {
        State& s = S();
        if (!s.queue.empty()) {
            QueueItem item = std::move(s.queue.front());
            s.queue.pop_front();
            if (item.isInput) {
                // Input that yields no message (an answered box, an edited entry) still
                // returns, so that the loops look again at whether they are done.
                Apply(item.input);
                if (!Translate(item.input, qmsg))
                    qmsg = QMSG{NULLHANDLE, WM_NULL, 0, 0, 0, {}};
            } else {
                qmsg = item.msg;
                if (qmsg.msg != WM_QUIT && Get(qmsg.hwnd) == nullptr)
                    continue;  // its window was destroyed meanwhile
            }
            return qmsg.msg != WM_QUIT;
        }
        if (const HWND hwnd = FindInvalid()) {
            qmsg = QMSG{hwnd, WM_PAINT, 0, 0, 0, {}};
            return true;
        }
        s.waitingForInput = true;
        const bool more = TheDriver().WaitForInput();
        s.waitingForInput = false;
        if (!more && s.queue.empty() && FindInvalid() == NULLHANDLE)
            Post(NULLHANDLE, WM_QUIT, 0, 0);
    }
}

}  // namespace detail

using namespace detail;

bool HasPendingWork()
{
    if (!S().queue.empty())
        return true;
    for (const auto& [hwnd, w] : S().windows)
        if (w->invalid)
            return true;
    return false;
}

bool WaitingForInput() { return S().waitingForInput; }

}  // namespace winsys

using namespace winsys;
using namespace winsys::detail;

// ---------------------------------------------------------------- messages
HMQ WinCreateMsgQueue(HAB, LONG) { return S().initialized ? 1 : 0; }
BOOL WinDestroyMsgQueue(HMQ) { return TRUE; }

BOOL WinGetMsg(HAB, QMSG* qmsg, HWND, ULONG, ULONG)
{
    QMSG local{};
    const bool more = NextMessage(local);
    if (qmsg != nullptr)
        *qmsg = local;
    return more ? TRUE : FALSE;
}

MRESULT WinDispatchMsg(HAB, QMSG* qmsg)
{
    if (qmsg == nullptr)
        return 0;
    const HWND hwnd = qmsg->hwnd;
    const Window* w = Get(hwnd);
    if (w == nullptr)
        return 0;
    if (qmsg->msg != WM_PAINT)
        return WinSendMsg(hwnd, qmsg->msg, qmsg->mp1, qmsg->mp2);
    if (!w->invalid)
        return 0;
    // A procedure that neither paints nor hands WM_PAINT on would be asked again at
    // once, for ever: such a window is taken as painted.
    const unsigned touches = S().paintTouches[hwnd];
    const MRESULT result = WinSendMsg(hwnd, WM_PAINT, qmsg->mp1, qmsg->mp2);
    if (Get(hwnd) != nullptr && S().paintTouches[hwnd] == touches)
        Validate(hwnd);
    return result;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (!S().initialized || (hwnd != NULLHANDLE && Get(hwnd) == nullptr))
        return FALSE;
    Post(hwnd, msg, mp1, mp2);
    return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    const Window* w = Get(hwnd);
    if (w == nullptr)
        return 0;
    PFNWP proc = w->proc != nullptr ? w->proc : WinDefWindowProc;
    return proc(hwnd, msg, mp1, mp2);
}
