// A measuring hook linked into benchmark copies of a program (never into the installed
// viewer). It changes nothing in the program: a static initialiser asks Qt to call it
// once the application object exists, and it then watches paint events through an
// application-wide event filter.
//
// Environment, set by the harness:
//   TALVO_BENCH_FD       the file descriptor to write the results to
//   TALVO_BENCH_MODE     "first" (default): after the first finished paint of the
//                        target that shows its view, write CLOCK_MONOTONIC in
//                        nanoseconds and end the process;
//                        "keys": then bring the program to the timed view, make its
//                        window the active one and write "ready"; from then on, after
//                        each finished paint of the target that shows another view than
//                        before (the harness presses the keys through the X server),
//                        write CLOCK_MONOTONIC in nanoseconds; end after twice
//                        TALVO_BENCH_PRESSES such paints (an n and a p for each);
//                        "dialog": as "keys", but then the hook itself chooses a team
//                        by the program's Team dialog, TALVO_BENCH_CHOOSE and the team
//                        of TALVO_BENCH_VIEW in turn, and after each paint that shows
//                        the chosen team writes the nanoseconds from the Enter that
//                        closed the dialog to the end of that paint; it ends after
//                        twice TALVO_BENCH_PRESSES choices;
//                        "off": nothing, the program runs as it would without the hook
//   TALVO_BENCH_PRESSES  timed presses in "keys" mode (default 100)
//   TALVO_BENCH_CHOOSE   the other team of "dialog" mode
//   TALVO_BENCH_VIEW     the timed view: "year" (default; the season 1987) or
//                        "team:NAME" (the team view of NAME; the viewer only)
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace benchhook {

// Given by each benchmark program.
QWidget* Target();    // the widget whose paints count, or nullptr
bool ShowsView();     // the target shows what a first paint should
std::string Shown();  // a token of what the target shows now
// Brings the program to the timed view (TALVO_BENCH_VIEW) and then calls `ready`.
void Prepare(const std::string& view, std::function<void()> ready);
// Opens the program's Team dialog, enters the team's name, calls `beforeEnter` and
// presses Enter. Only the programs with a team view give it a body.
void Choose(const std::string& team, std::function<void()> beforeEnter);

}  // namespace benchhook
