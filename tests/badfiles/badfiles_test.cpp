// The whole program on bad data files: missing, a directory, unreadable, empty, binary,
// a line of a megabyte, 100 MB of games, more bowls and teams than the tables hold, and
// names that start with the byte 0xFF, a disk that fails or a file that shrinks while it
// is read. Each run either loads what it can, and then a
// short session of views and dialogs shows only what was loaded, or shows the box
// "Unable to access TALVO.DAT" and ends with status 1. The data file is the same, byte
// for byte and in its modification time, after every run, and it is never opened for
// writing.
#include "app/talvo.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogue_reader.h"
#include "dialogs/dialogs.h"
#include "platform/core/core.h"
#include "platform/headless/headless.h"
#include "state/display_state.h"
#include "tests/support/program.h"
#include "tests/support/talvo_test_support.h"
#include "tests/support/test_disk.h"
#include "views/views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using talvo_test::Game;
using talvo_test::IsYearText;
using talvo_test::Printable;

constexpr uid_t NOBODY = 65534;

// Byte order of names: unsigned bytes, no case folding.
int CompareNames(const char* a, const char* b)
{
    return std::strcmp(a, b);  // strcmp compares as unsigned char
}

int SeasonOf(const GameRecord& game)
{
    const int year = game.date() / 10000;
    const int month = (game.date() % 10000) / 100;
    if (year == 0 && month < 3)
        return 1999;  // January or February 2000
    return 1900 + year - (month < 3 ? 1 : 0);
}

// Runs `body` in a child process and returns what it reported, with the child's wait
// status: a test can let the child drop rights or mount file systems of its own.
struct ChildReport {
    std::string report;
    int status = 0;
};

ChildReport InChild(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(fds[0]);
        const std::string report = body();
        ssize_t ignored = ::write(fds[1], report.data(), report.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildReport got;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got.report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    ::waitpid(child, &got.status, 0);
    return got;
}

// ------------------------------------------------------------ one run of the program

struct Outcome {
    int status = -1;
    bool loadFailed = false;    // the box "Unable to access TALVO.DAT" came up
    bool sessionEnded = false;  // the scripted session reached its last step
    SHORT bowls = -1;
    SHORT teams = -1;
    std::vector<std::string> bowlNames;
    std::vector<std::string> teamNames;
    std::vector<std::string> problems;
    std::string errorOutput;  // what the program wrote on standard error
};

// A short session that adapts to what was loaded: the year view of the first season
// with games, the Bowl and Team dialogs (whose lists must hold exactly the catalogue),
// the bowl and team views with next and previous, a double-click on a drawn name, the
// Help and About dialogs, and the close.
class ShortSession {
public:
    explicit ShortSession(Outcome& outcome) : out_(outcome) {}

    void Start()
    {
        headless::Call([this] { First(); });
    }

private:
    void Problem(const std::string& what) { out_.problems.push_back(what); }

    static const winsys::Window* Modal()
    {
        HWND modal = winsys::ActiveModal();
        return modal != NULLHANDLE ? winsys::Find(modal) : nullptr;
    }

    static ULONG ModalDialog()
    {
        const winsys::Window* w = Modal();
        if (w == nullptr || w->kind != winsys::WindowKind::Dialog || w->dialogTemplate == nullptr)
            return 0;
        return w->dialogTemplate->id;
    }

    static std::vector<std::string> ListItems()
    {
        const winsys::Window* dialog = Modal();
        if (dialog != nullptr) {
            for (HWND child : dialog->children) {
                const winsys::Window* control = winsys::Find(child);
                if (control != nullptr && control->kind == winsys::WindowKind::ListBox)
                    return control->items;
            }
        }
        return {"(no list box)"};
    }

    static bool Drew(const std::string& text, LONG colour)
    {
        for (const auto& op : headless::Drawing())
            if (op.type == winsys::DrawOp::Type::Text && op.text == text && op.colour == colour)
                return true;
        return false;
    }

    void First()
    {
        const winsys::Window* modal = Modal();
        if (modal != nullptr && modal->kind == winsys::WindowKind::MessageBox) {
            // Loading failed: the program shows its one box before any message loop.
            out_.loadFailed = true;
            headless::AnswerBox();
            return;
        }
        out_.bowls = bowlCount;
        out_.teams = teamCount;
        for (SHORT i = 0; i < bowlCount && i < MAX_BOWLS; ++i)
            out_.bowlNames.push_back(bowlList[i]->name);
        for (SHORT i = 0; i < teamCount && i < MAX_TEAMS; ++i)
            out_.teamNames.push_back(teamTable[i]);
        bowlSet_.insert(out_.bowlNames.begin(), out_.bowlNames.end());
        teamSet_.insert(out_.teamNames.begin(), out_.teamNames.end());
        CheckCatalogue();
        CheckState("start");
        if (!Drew("Talvorama", CLR_WHITE))
            Problem("the first paint did not show the title screen");

        year_ = 0;
        for (SHORT i = 0; i < SEASON_SLOTS && year_ == 0; ++i)
            if (yearIndex[i] != nullptr)
                year_ = static_cast<SHORT>(FIRST_SEASON + i);
        headless::Ctrl('y');
        headless::Call([this] { InYearDialog(); });
    }

    void InYearDialog()
    {
        if (ModalDialog() != IDD_YEAR)
            Problem("Ctrl+Y did not open the Year dialog");
        headless::SetEntry(IDC_YEAR_ENTRY, std::to_string(year_ != 0 ? year_ : 1985));
        headless::PressButton(DID_OK);
        headless::Call([this] { AfterYear(); });
    }

    void AfterYear()
    {
        const winsys::Window* modal = Modal();
        if (year_ == 0) {
            // No season has games: the year view refuses it with a box.
            if (modal == nullptr || modal->kind != winsys::WindowKind::MessageBox)
                Problem("a season without games was not refused with a box");
            else
                headless::AnswerBox();
        } else {
            if (viewMode != VIEW_YEAR)
                Problem("the Year dialog did not show the year view");
            if (!Drew(std::to_string(year_) + " TALVORAMA", CLR_DARKPINK))
                Problem("the year view of " + std::to_string(year_) + " has no heading");
        }
        CheckState("year view");
        headless::Ctrl('b');
        headless::Call([this] { InListDialog(IDD_BOWL, out_.bowlNames, [this] { AfterBowl(); }); });
    }

    void InListDialog(ULONG id, const std::vector<std::string>& names, std::function<void()> next)
    {
        CheckState("dialog");
        if (ModalDialog() != id) {
            Problem("dialog " + std::to_string(id) + " did not open");
        } else if (ListItems() != names) {
            Problem("the list of dialog " + std::to_string(id) + " is not the catalogue's names");
        }
        if (names.empty()) {
            headless::PressButton(DID_CANCEL);
        } else {
            // A user's double-click: the first click selects, the second enters.
            SHORT last = static_cast<SHORT>(names.size() - 1);
            headless::ClickItem(last);
            headless::DoubleClickItem(last);
        }
        headless::Call(std::move(next));
    }

    void AfterBowl()
    {
        CheckState("bowl view");
        if (!out_.bowlNames.empty()) {
            SHORT last = static_cast<SHORT>(out_.bowlNames.size() - 1);
            if (viewMode != VIEW_BOWL || currentBowl != last)
                Problem("the Bowl dialog did not show the last bowl");
            else if (!Drew(out_.bowlNames.back() + " Bowl Results", CLR_DARKCYAN))
                Problem("the bowl view has not the title of " + Printable(out_.bowlNames.back()));
            headless::Char('n');
            headless::Call([this] {
                CheckState("next bowl");
                if (currentBowl != 0 ||
                    !Drew(out_.bowlNames.front() + " Bowl Results", CLR_DARKCYAN))
                    Problem("next from the last bowl did not show the first");
                TeamDialog();
            });
            return;
        }
        TeamDialog();
    }

    void TeamDialog()
    {
        headless::Ctrl('t');
        headless::Call([this] { InListDialog(IDD_TEAM, out_.teamNames, [this] { AfterTeam(); }); });
    }

    void AfterTeam()
    {
        CheckState("team view");
        if (!out_.teamNames.empty()) {
            SHORT last = static_cast<SHORT>(out_.teamNames.size() - 1);
            if (viewMode != VIEW_TEAM || currentTeam != last)
                Problem("the Team dialog did not show the last team");
            else if (!Drew(out_.teamNames.back(), CLR_WHITE))
                Problem("the team view does not name " + Printable(out_.teamNames.back()));
            headless::Char('p');
            headless::Call([this] {
                CheckState("previous team");
                SHORT expected =
                    static_cast<SHORT>(out_.teamNames.size() >= 2 ? out_.teamNames.size() - 2 : 0);
                if (currentTeam != expected ||
                    !Drew(out_.teamNames[static_cast<std::size_t>(expected)], CLR_WHITE))
                    Problem("previous in the team view did not show the team before");
                PickAName();
            });
            return;
        }
        PickAName();
    }

    void PickAName()
    {
        if (pickCount > 0) {
            PickRegion region = pickTable[0];
            headless::DoubleClick(region.rect.xLeft, region.rect.yBottom);
            headless::Call([this, region] {
                CheckState("double-click");
                bool empty = region.rect.xRight <= region.rect.xLeft ||
                             region.rect.yTop <= region.rect.yBottom;
                if (!empty && viewMode != region.kind)
                    Problem("a double-click on " + Printable(region.text) +
                            " did not open its view");
                HelpAndAbout();
            });
            return;
        }
        HelpAndAbout();
    }

    void HelpAndAbout()
    {
        headless::F1();
        headless::Call([this] {
            if (ModalDialog() != IDD_HELP)
                Problem("F1 did not open the Help dialog");
            headless::Enter();
            headless::Ctrl('a');
            headless::Call([this] {
                if (ModalDialog() != IDD_ABOUT)
                    Problem("Ctrl+A did not open the About dialog");
                headless::Enter();
                headless::Call([this] {
                    CheckState("end");
                    out_.sessionEnded = true;
                    headless::Close();
                });
            });
        });
    }

    // The catalogue is within its tables and consistent: sorted distinct names, chains
    // that refer back to their bowl, teams of every game in the team table.
    void CheckCatalogue()
    {
        if (bowlCount < 0 || bowlCount > MAX_BOWLS)
            Problem("bowlCount " + std::to_string(bowlCount));
        if (teamCount < 0 || teamCount > MAX_TEAMS)
            Problem("teamCount " + std::to_string(teamCount));
        if (!out_.problems.empty())
            return;
        for (SHORT i = 1; i < bowlCount; ++i)
            if (CompareNames(bowlList[i - 1]->name, bowlList[i]->name) >= 0)
                Problem("bowlList not ascending at " + std::to_string(i));
        for (SHORT i = 1; i < teamCount; ++i)
            if (CompareNames(teamTable[i - 1], teamTable[i]) >= 0)
                Problem("teamTable not ascending at " + std::to_string(i));
        constexpr long WALK_LIMIT = 50'000'000;
        for (SHORT i = 0; i < bowlCount; ++i) {
            long walked = 0;
            for (const GameRecord* g = bowlList[i]->firstGame; g != nullptr; g = g->nextInBowl()) {
                if (++walked > WALK_LIMIT) {
                    Problem("the chain of bowl " + std::to_string(i) + " does not end");
                    break;
                }
                if (g->bowl() != bowlList[i])
                    Problem("a game of bowl " + std::to_string(i) + " refers to another bowl");
                if (teamSet_.count(g->team1()) == 0 || teamSet_.count(g->team2()) == 0) {
                    Problem("a game of bowl " + Printable(bowlList[i]->name) +
                            " has a team that is not in the team table");
                    break;
                }
            }
            if (bowlList[i]->firstGame == nullptr)
                Problem("bowl " + Printable(bowlList[i]->name) + " has no game");
        }
        for (SHORT i = 0; i < SEASON_SLOTS; ++i) {
            long walked = 0;
            for (const GameRecord* g = yearIndex[i]; g != nullptr; g = g->nextInSeason()) {
                if (++walked > WALK_LIMIT || SeasonOf(*g) != FIRST_SEASON + i) {
                    Problem("season chain " + std::to_string(FIRST_SEASON + i) + " is wrong");
                    break;
                }
            }
        }
    }

    // What the window shows comes from the catalogue.
    void CheckState(const char* where)
    {
        std::string at = std::string(" (") + where + ")";
        if (viewMode > VIEW_TEAM)
            Problem("viewMode " + std::to_string(viewMode) + at);
        if (scrollLine < 0 || scrollLine > 29 || scrollX < 0 || scrollX >= pageWidth)
            Problem("scroll offsets out of range" + at);
        if (pickCount < 0 || pickCount > PICK_CAPACITY) {
            Problem("pickCount " + std::to_string(pickCount) + at);
            return;
        }
        for (SHORT i = 0; i < pickCount; ++i) {
            const PickRegion& r = pickTable[i];
            std::string text(r.text, strnlen(r.text, sizeof r.text));
            bool ok = (r.kind == VIEW_YEAR && IsYearText(text)) ||
                      (r.kind == VIEW_BOWL && bowlSet_.count(text) != 0) ||
                      (r.kind == VIEW_TEAM && teamSet_.count(text) != 0);
            if (!ok)
                Problem("pick region " + Printable(text) + " kind " + std::to_string(r.kind) +
                        " is not in the catalogue" + at);
        }
    }

    Outcome& out_;
    SHORT year_ = 0;
    std::set<std::string> bowlSet_;
    std::set<std::string> teamSet_;
};

Outcome RunProgram()
{
    talvo_test::ResetProgram();
    headless::Reset();

    Outcome outcome;
    ShortSession session(outcome);
    session.Start();
    char name[] = "talvo";
    char* argv[] = {name, nullptr};
    char* envp[] = {nullptr};
    {
        // Standard error goes to a file of its own (outside the watched directory)
        // while the program runs.
        std::FILE* capture = std::tmpfile();
        if (capture == nullptr)
            throw std::runtime_error("tmpfile failed");
        std::fflush(stderr);
        int saved = ::dup(STDERR_FILENO);
        ::dup2(::fileno(capture), STDERR_FILENO);
        outcome.status = TalvoMain(1, argv, envp);
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        std::rewind(capture);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0)
            outcome.errorOutput.append(buffer, n);
        std::fclose(capture);
    }

    const auto& boxes = headless::Boxes();
    if (outcome.loadFailed) {
        if (boxes.size() != 1 || boxes[0].text != "Unable to access TALVO.DAT" ||
            boxes[0].caption != "Talvo" || boxes[0].style != (MB_OK | MB_ICONEXCLAMATION))
            outcome.problems.push_back("the load failure was not the one box "
                                       "\"Unable to access TALVO.DAT\" with caption \"Talvo\"");
    } else if (!outcome.sessionEnded) {
        outcome.problems.push_back("the session did not reach its end");
    }
    for (const auto& box : boxes)
        if (!outcome.loadFailed && box.text == "Unable to access TALVO.DAT")
            outcome.problems.push_back("the load-failure box came up after loading");
    return outcome;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines)
        out += "\n  " + line;
    return out;
}

// ------------------------------------------------------------ the file under watch

struct FileState {
    bool exists = false;
    bool isRegular = false;
    std::string bytes;
    struct timespec mtime {};
};

FileState Snapshot(const fs::path& path)
{
    FileState state;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return state;
    state.exists = true;
    state.isRegular = S_ISREG(st.st_mode);
    state.mtime = st.st_mtim;
    if (state.isRegular)
        state.bytes = talvo_test::ReadBytes(path);
    return state;
}

// Watches the data file and its directory: any write, attribute change, creation or
// removal is recorded, and so are the opens.
class Watch {
public:
    Watch(const fs::path& dir, const fs::path& file)
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0)
            throw std::runtime_error("inotify_init1 failed");
        std::error_code ignored;
        if (fs::exists(fs::symlink_status(file, ignored)))
            fileWatch_ = inotify_add_watch(fd_, file.c_str(),
                                           IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB |
                                               IN_DONT_FOLLOW);
        dirWatch_ = inotify_add_watch(fd_, dir.c_str(),
                                      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                          IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB);
    }
    ~Watch() { ::close(fd_); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Reads what happened so far.
    void Collect()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (char* p = buffer; p < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(p);
                if (event->wd == fileWatch_)
                    fileEvents_ |= event->mask;
                else if (event->wd == dirWatch_)
                    dirEvents_ |= event->mask;
                p += sizeof(inotify_event) + event->len;
            }
        }
    }

    std::uint32_t FileEvents() const { return fileEvents_; }
    std::uint32_t DirEvents() const { return dirEvents_; }

private:
    int fd_ = -1;
    int fileWatch_ = -1;
    int dirWatch_ = -1;
    std::uint32_t fileEvents_ = 0;
    std::uint32_t dirEvents_ = 0;
};

// ------------------------------------------------------------ the fixture

enum class Expect { LoadFailure, Loads, Either };

class BadFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Open to other users, so that a run under another uid can enter it.
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
    }

    void TearDown() override
    {
        std::error_code ignored;
        // Only a regular file of the test's own gets its rights back (never a link's target);
        // the directory goes with the fixture.
        if (fs::is_regular_file(fs::symlink_status(DataPath(), ignored)))
            fs::permissions(DataPath(), fs::perms::owner_all, fs::perm_options::add, ignored);
        talvo_test::ResetProgram();
        headless::Reset();
    }

    fs::path DataPath() const { return dir_.path() / "TALVO.DAT"; }

    void Write(const std::string& bytes) { talvo_test::WriteBytes(DataPath(), bytes); }

    // Runs the program on the file as it stands, checks the outcome, and checks that the
    // file and its directory are unchanged.
    Outcome Check(Expect expect, bool asNobody = false)
    {
        FileState before = Snapshot(DataPath());
        Outcome outcome;
        {
            Watch watch(dir_.path(), DataPath());
            outcome = asNobody ? RunAsNobody() : RunProgram();
            watch.Collect();
            EXPECT_EQ(watch.FileEvents() & (IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB), 0u)
                << "the data file was written or changed";
            EXPECT_EQ(watch.DirEvents() & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                           IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB),
                      0u)
                << "something in the data file's directory was created, removed or changed";
            if (before.isRegular && !outcome.loadFailed) {
                EXPECT_NE(watch.FileEvents() & IN_OPEN, 0u) << "the data file was never opened";
            }
        }
        FileState after = Snapshot(DataPath());
        EXPECT_EQ(after.exists, before.exists);
        EXPECT_TRUE(after.bytes == before.bytes) << "the data file's bytes changed";
        EXPECT_EQ(after.mtime.tv_sec, before.mtime.tv_sec);
        EXPECT_EQ(after.mtime.tv_nsec, before.mtime.tv_nsec);

        EXPECT_TRUE(outcome.problems.empty()) << Join(outcome.problems);
        EXPECT_EQ(outcome.status, outcome.loadFailed ? 1 : 0)
            << "1 after a failed load, 0 after a normal end";
        // A failed load is told on standard error too: one line, the full path tried
        // and the reason.
        const std::string told =
            "talvo: cannot read " + (fs::canonical(dir_.path()) / "TALVO.DAT").string() + ": ";
        if (outcome.loadFailed) {
            EXPECT_EQ(outcome.errorOutput.rfind(told, 0), 0u) << outcome.errorOutput;
            EXPECT_EQ(std::count(outcome.errorOutput.begin(), outcome.errorOutput.end(), '\n'), 1)
                << outcome.errorOutput;
            EXPECT_GT(outcome.errorOutput.size(), told.size() + 1) << "no reason given";
        } else {
            EXPECT_EQ(outcome.errorOutput.find("talvo: cannot"), std::string::npos)
                << outcome.errorOutput;
        }
        switch (expect) {
        case Expect::LoadFailure:
            EXPECT_TRUE(outcome.loadFailed) << "the program did not report the file";
            break;
        case Expect::Loads:
            EXPECT_FALSE(outcome.loadFailed) << "the program refused a file it can read";
            break;
        case Expect::Either: break;
        }
        return outcome;
    }

    // The program in a child process that has dropped root's rights (root reads every
    // file whatever its mode). The child reports its outcome through a pipe.
    Outcome RunAsNobody()
    {
        const ChildReport child = InChild([this] {
            std::string report;
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) {
                report = "E cannot drop to uid 65534";
            } else {
                Outcome o = RunProgram();
                report = std::string(o.loadFailed ? "F" : "L") + std::to_string(o.status) + "\n";
                std::string err = o.errorOutput;
                std::replace(err.begin(), err.end(), '\n', '\x01');
                report += err + "\n";
                for (const auto& p : o.problems)
                    report += p + "\n";
            }
            return report;
        });
        const std::string& report = child.report;
        const int wstatus = child.status;

        Outcome outcome;
        outcome.sessionEnded = true;
        if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0 || report.empty()) {
            outcome.problems.push_back("the program's process crashed or was killed");
            return outcome;
        }
        if (report[0] == 'E') {
            outcome.problems.push_back(report.substr(2));
            return outcome;
        }
        std::istringstream lines(report);
        std::string line;
        std::getline(lines, line);
        outcome.loadFailed = line[0] == 'F';
        outcome.status = std::atoi(line.c_str() + 1);
        std::getline(lines, outcome.errorOutput);
        std::replace(outcome.errorOutput.begin(), outcome.errorOutput.end(), '\x01', '\n');
        while (std::getline(lines, line))
            outcome.problems.push_back(line);
        return outcome;
    }

    // The program's current directory, where the data file is made.
    talvo_test::TempDir dir_{"talvo-badfile"};
};

// The reason part of the standard-error line.
std::string Reason(const Outcome& outcome)
{
    std::size_t colon = outcome.errorOutput.rfind(": ");
    if (colon == std::string::npos || outcome.errorOutput.empty())
        return "";
    return outcome.errorOutput.substr(colon + 2, outcome.errorOutput.size() - colon - 3);
}

TEST_F(BadFile, MissingFileIsReported)
{
    Outcome outcome = Check(Expect::LoadFailure);
    EXPECT_EQ(Reason(outcome), "No such file or directory");
    EXPECT_FALSE(fs::exists(DataPath())) << "the program created the data file";
}

TEST_F(BadFile, DirectoryInPlaceOfTheFile)
{
    fs::create_directory(DataPath());
    Outcome outcome = Check(Expect::Either);
    if (!outcome.loadFailed) {
        EXPECT_EQ(outcome.bowls, 0);
        EXPECT_EQ(outcome.teams, 0);
    }
}

TEST_F(BadFile, NamedPipeInPlaceOfTheFile)
{
    // Nobody writes to the pipe: reading it must not hold the program.
    ASSERT_EQ(::mkfifo(DataPath().c_str(), 0644), 0);
    Outcome outcome = Check(Expect::Either);
    if (!outcome.loadFailed) {
        EXPECT_EQ(outcome.bowls, 0);
        EXPECT_EQ(outcome.teams, 0);
    }
}

TEST_F(BadFile, LinkToAnEndlessDevice)
{
    // /dev/zero never ends: the program must not read it for ever.
    fs::create_symlink("/dev/zero", DataPath());
    Outcome outcome = Check(Expect::Either);
    if (!outcome.loadFailed) {
        EXPECT_EQ(outcome.bowls, 0);
        EXPECT_EQ(outcome.teams, 0);
    }
}

TEST_F(BadFile, UnreadableFileIsReported)
{
    Write(Game("Rose", "01/01/88", "Michigan State", 20, "USC", 17) + "\n");
    fs::permissions(DataPath(), fs::perms::none);
    Outcome outcome = Check(Expect::LoadFailure, /*asNobody=*/true);
    EXPECT_EQ(Reason(outcome), "Permission denied");
}

TEST_F(BadFile, ReadOnlyFileAsAnotherUser)
{
    // A user who may read the file but not write it: it loads, and nothing is changed.
    Write(Game("Rose", "01/01/88", "Michigan State", 20, "USC", 17) + "\n");
    fs::permissions(DataPath(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Check(Expect::Loads, /*asNobody=*/true);
}

TEST_F(BadFile, EmptyFileLoadsNothing)
{
    Write("");
    Outcome outcome = Check(Expect::Loads);
    EXPECT_EQ(outcome.bowls, 0);
    EXPECT_EQ(outcome.teams, 0);
}

TEST_F(BadFile, BinaryDataLoadsWhatItCan)
{
    // Random bytes (no Ctrl-Z, which would end the file), NULs included, then one game.
    std::mt19937 rng(0xB1A5);
    std::string bytes;
    for (int i = 0; i < 256 * 1024; ++i) {
        char c = static_cast<char>(rng() & 0xFF);
        if (c == 0x1A)
            c = 0x00;
        bytes += c;
    }
    bytes += '\n';
    bytes += Game("Sentinel", "12/31/87", "Lakeshore", 24, "Northfield", 17) + "\n";
    Write(bytes);
    Outcome outcome = Check(Expect::Loads);
    EXPECT_NE(std::find(outcome.bowlNames.begin(), outcome.bowlNames.end(), "Sentinel"),
              outcome.bowlNames.end())
        << "the game after the binary data was not loaded";
}

TEST_F(BadFile, LineOfAMegabyte)
{
    std::string bytes(1024 * 1024, 'X');
    bytes += '\n';
    bytes += Game("Sentinel", "12/31/87", "Lakeshore", 24, "Northfield", 17) + "\n";
    Write(bytes);
    Outcome outcome = Check(Expect::Loads);
    EXPECT_EQ(outcome.bowlNames, std::vector<std::string>{"Sentinel"});
    EXPECT_EQ(outcome.teamNames, (std::vector<std::string>{"Lakeshore", "Northfield"}));
}

TEST_F(BadFile, HundredMegabytesOfGames)
{
    // Well-formed games, one run per season, 40 bowls and 90 teams: every line is
    // accepted. The file is made here and removed with the directory.
    constexpr std::size_t TARGET = 100u * 1024u * 1024u;
    {
        std::ofstream out(DataPath(), std::ios::binary);
        std::string block;
        std::size_t written = 0;
        long line = 0;
        while (written < TARGET) {
            block.clear();
            for (int i = 0; i < 4096; ++i, ++line) {
                int season =
                    static_cast<int>((static_cast<std::size_t>(line) * 20) / (TARGET / 65));
                if (season > 19)
                    season = 19;
                char date[32];
                std::snprintf(date, sizeof date, "12/%02d/%02d", 1 + static_cast<int>(line % 28),
                              80 + season);
                block += Game("Bowl " + std::to_string(line % 40), date,
                              "Team " + std::to_string(line % 90), static_cast<int>(line % 60),
                              "Team " + std::to_string((line * 7 + 1) % 90),
                              static_cast<int>(line % 41)) +
                         "\n";
            }
            out << block;
            written += block.size();
        }
        ASSERT_TRUE(out.good());
    }
    Outcome outcome = Check(Expect::Loads);
    EXPECT_EQ(outcome.bowls, 40);
    EXPECT_EQ(outcome.teams, 90);
}

TEST_F(BadFile, MoreBowlsAndTeamsThanTheTablesHold)
{
    std::string bytes;
    for (int i = 0; i < 80; ++i)
        bytes += Game("Bowl " + std::to_string(100 + i), "12/20/85",
                      "Team " + std::to_string(200 + 2 * i), 21,
                      "Team " + std::to_string(201 + 2 * i), 14) +
                 "\n";
    Write(bytes);
    Outcome outcome = Check(Expect::Loads);
    EXPECT_GT(outcome.bowls, 0);
    EXPECT_LE(outcome.bowls, MAX_BOWLS);
    EXPECT_GT(outcome.teams, 0);
    EXPECT_LE(outcome.teams, MAX_TEAMS);
}

TEST_F(BadFile, NamesStartingWithFF)
{
    std::string bytes = talvo_test::Lines({Game("\xFF", "12/20/85", "\xFF", 21, "\xFFZeta", 14),
                                           Game("\xFF"
                                                "Bowl",
                                                "12/21/85", "Alpha", 10, "\xFF\xFF", 3),
                                           Game("Plain", "12/22/85",
                                                "\xFE"
                                                "Beta",
                                                7, "Alpha", 0),
                                           Game("\xFF", "12/23/86", "\xFFZeta", 0, "zeta", 0)});
    Write(bytes);
    Outcome outcome = Check(Expect::Loads);
    EXPECT_EQ(outcome.bowlNames, (std::vector<std::string>{"Plain", "\xFF",
                                                           "\xFF"
                                                           "Bowl"}));
    EXPECT_EQ(outcome.teamNames, (std::vector<std::string>{"Alpha", "zeta",
                                                           "\xFE"
                                                           "Beta",
                                                           "\xFF", "\xFFZeta", "\xFF\xFF"}));
}

ssize_t FailingRead(int fd, void* buffer, std::size_t size)
{
    static int calls = 0;
    // The first read succeeds with part of the file, the next fails as a bad disk does.
    if (calls++ % 2 == 0)
        return ::read(fd, buffer, std::min<std::size_t>(size, 1000));
    errno = EIO;
    return -1;
}

TEST_F(BadFile, ReadErrorInTheMiddleIsAFailedLoad)
{
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes += Game("Bowl " + std::to_string(i % 5), "12/20/85", "Team " + std::to_string(i % 9),
                      21, "Team " + std::to_string(i % 7 + 9), 14) +
                 "\n";
    Write(bytes);
    catalogueRead = FailingRead;
    Outcome outcome = Check(Expect::LoadFailure);
    catalogueRead = nullptr;
    EXPECT_EQ(Reason(outcome), "Input/output error");
}

TEST_F(BadFile, FileThatKeepsGrowingStartsTheProgram)
{
    // Another program appends to the file for as long as the test runs.
    std::string line = Game("Growing", "12/20/85", "Writer", 1, "Reader", 2) + "\n";
    Write(line);
    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        int out = ::open(DataPath().c_str(), O_WRONLY | O_APPEND);
        std::string block;
        for (int i = 0; i < 64; ++i)
            block += line;
        for (;;)
            if (out < 0 || ::write(out, block.data(), block.size()) < 0)
                ::_exit(1);
    }
    while (fs::file_size(DataPath()) < 1u << 20)
        ::usleep(1000);
    Outcome outcome = RunProgram();
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    EXPECT_FALSE(outcome.loadFailed);
    EXPECT_TRUE(outcome.sessionEnded);
    EXPECT_TRUE(outcome.problems.empty()) << Join(outcome.problems);
    EXPECT_EQ(outcome.bowlNames, std::vector<std::string>{"Growing"});
}

// ------------------------------------------------------------ a disk that fails or shrinks

TEST_F(BadFile, FileOnADiskThatFailsOrShrinksMidwayGivesTheFailureBox)
{
    // 200 KB of good games; from 120 KB on, reads fail, or find the file's end although
    // its size says more. In a child with a mount namespace of its own, which reports
    // through a pipe: S (skipped, why), or the outcome.
    std::string bytes;
    for (int i = 0; bytes.size() < 200 * 1024; ++i)
        bytes += Game("Bowl " + std::to_string(i % 5), "12/20/85", "Team " + std::to_string(i % 9),
                      21, "Team " + std::to_string(i % 7 + 9), 14) +
                 "\n";
    struct Case {
        talvo_test::DiskFault fault;
        LoadFailure failure;
        int error;
        const char* reason;
    } cases[] = {
        {talvo_test::DiskFault::Fail, LoadFailure::ReadError, EIO, "Input/output error"},
        {talvo_test::DiskFault::Shrink, LoadFailure::FileShrank, 0, "file shrank while being read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        fs::path mountPoint = dir_.path() / "disk";
        fs::create_directory(mountPoint);
        const ChildReport child = InChild([&] {
            ::alarm(60);
            std::string why;
            talvo_test::TestDisk disk(bytes, 120 * 1024, c.fault);
            if (!talvo_test::PrivateMounts(why) || !disk.Mount(mountPoint.string(), why))
                return "S " + why;
            if (::chdir(mountPoint.c_str()) != 0)
                return std::string("S chdir: ") + std::strerror(errno);
            LoadFailure failure = LoadFailure::None;
            int error = 0;
            int result = LoadCatalogueFrom("TALVO.DAT", nullptr, &failure, &error);
            Outcome o = RunProgram();
            std::string report =
                "R " + std::to_string(result) + " " + std::to_string(static_cast<int>(failure)) +
                " " + std::to_string(error) + " " + (o.loadFailed ? "failed" : "loaded") + " " +
                std::to_string(headless::Boxes().size()) + " " + std::to_string(o.status) + "\n" +
                o.errorOutput;
            for (const auto& p : o.problems)
                report += "problem: " + p + "\n";
            return report;
        });
        const std::string& report = child.report;
        const int status = child.status;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the child crashed or hung: " << report;
        ASSERT_FALSE(report.empty());
        if (report[0] == 'S')
            GTEST_SKIP() << "no FUSE file system here (" << report.substr(2) << ")";
        std::istringstream lines(report);
        std::string tag, failed;
        int result = -1, failure = -1, error = -1, exitStatus = -1;
        std::size_t boxes = 0;
        lines >> tag >> result >> failure >> error >> failed >> boxes >> exitStatus;
        EXPECT_EQ(result, 0);
        EXPECT_EQ(failure, static_cast<int>(c.failure));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(failed, "failed") << report;
        EXPECT_EQ(boxes, 1u);
        EXPECT_EQ(exitStatus, 1);
        EXPECT_NE(report.find("\ntalvo: cannot read " +
                              (fs::canonical(dir_.path()) / "disk" / "TALVO.DAT").string() + ": " +
                              c.reason + "\n"),
                  std::string::npos)
            << report;
        EXPECT_EQ(report.find("problem: "), std::string::npos) << report;
        fs::remove(mountPoint);
    }
}

}  // namespace
