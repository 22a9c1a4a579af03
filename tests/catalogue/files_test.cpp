// Reading the file: line ends, Ctrl-Z, the 79-byte pieces, and the files a user can
// meet: missing, not a regular file, unreadable, empty, binary, huge.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_reader.h"
#include "tests/catalogue/reference_loader.h"
#include "tests/catalogue/test_support.h"

using talvo_test::BowlNames;
using talvo_test::Game;
using talvo_test::Lines;
using talvo_test::LoadText;
using talvo_test::Snapshot;
using talvo_test::TeamNames;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

class CatalogueFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCatalogue();
        catalogueHooks = CatalogueHooks{};
    }
    void TearDown() override
    {
        ResetCatalogue();
        catalogueHooks = CatalogueHooks{};
        catalogueReserve = nullptr;
    }
    int Load(const std::string& bytes, talvo_test::RecordOrder* order = nullptr)
    {
        talvo_test::WriteBytes(dir_.File("TALVO.DAT"), bytes);
        if (order != nullptr)
            *order = talvo_test::RecordOrder{};
        int result = LoadCatalogueFrom("TALVO.DAT", order);
        if (result == 1) {
            EXPECT_EQ(VerifyCatalogue(order != nullptr ? &order->records : nullptr), "");
        }
        return result;
    }
    static std::size_t GameCount()
    {
        std::size_t n = 0;
        for (int b = 0; b < bowlCount; ++b)
            for (const GameRecord* g = bowlList[b]->firstGame; g != nullptr; g = g->nextInBowl())
                ++n;
        return n;
    }
    talvo_test::TempDir dir_;
};

const std::vector<std::string> SAMPLE = {
    "; a comment",
    Game("Rose", "1/1/88", "Iowa", "21", "Auburn", "17"),
    "",
    Game("Sun", "12/24/87", "Ohio State", "", "Texas", ""),
    Game("Rose", "1/1/89", "Michigan", "22", "USC", "14"),
};

TEST_F(CatalogueFile, CarriageReturnLineFeedLoadsLikeLineFeed)
{
    ASSERT_EQ(Load(Lines(SAMPLE)), 1);
    std::string withLf = Snapshot();
    std::string crlf;
    for (const auto& l : SAMPLE)
        crlf += l + "\r\n";
    ASSERT_EQ(Load(crlf), 1);
    EXPECT_EQ(Snapshot(), withLf);
    EXPECT_EQ(GameCount(), 3u);
}

TEST_F(CatalogueFile, ACarriageReturnNotBeforeALineFeedStaysInTheLine)
{
    ASSERT_EQ(Load(Game("Rose", "1/1/88", "Iowa", "21", "Auburn", "") + "\r\r\n" +
                   Game("Rose", "1/1/89", "Iowa", "21", "Auburn", "") + "\r\n"),
              1);
    EXPECT_THAT(TeamNames(), ElementsAre("Auburn", "Auburn\r", "Iowa"));
}

TEST_F(CatalogueFile, CtrlZEndsTheFileAndTheLastLineNeedsNoLineFeed)
{
    talvo_test::RecordOrder order;
    std::string before = Lines({SAMPLE[1]}) + SAMPLE[3];  // no line feed before the Ctrl-Z
    ASSERT_EQ(Load(before + "\x1A\n" + SAMPLE[4] + "\n", &order), 1);
    EXPECT_EQ(GameCount(), 2u);
    EXPECT_EQ(order.summary.end, ReadEnd::CtrlZ);
    EXPECT_EQ(order.summary.endOffset, static_cast<long long>(before.size()));

    ASSERT_EQ(Load(Lines({SAMPLE[1]}) + SAMPLE[4], &order), 1);  // no Ctrl-Z, no final line feed
    EXPECT_EQ(GameCount(), 2u);
}

TEST_F(CatalogueFile, ACarriageReturnBeforeCtrlZStaysAndEndsTheLastName)
{
    ASSERT_EQ(Load(Game("Rose", "1/1/88", "Iowa", "21", "Auburn", "") + "\r\x1A"), 1);
    EXPECT_THAT(TeamNames(), ElementsAre("Auburn\r", "Iowa"));
}

std::string Padded(std::string line, std::size_t length, char fill = ' ')
{
    line.resize(length, fill);
    return line;
}

TEST_F(CatalogueFile, LongLinesAreReadInPiecesOf79Bytes)
{
    const std::string game = Game("Rose", "1/1/88", "Iowa", "21", "Auburn", "17");
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t games;
        std::vector<int> pieceColumns;  // firstColumn of every piece, in order
    } cases[] = {
        {"79 bytes and a line feed", Padded(game, 79, 'x') + "\n", 1, {0, 79}},
        {"79 bytes and CR LF", Padded(game, 79, 'x') + "\r\n", 1, {0, 79}},
        {"100 bytes", Padded(game, 100, 'x') + "\n", 1, {0, 79}},
        {"a game after a 79-byte comment", Padded(";", 79, '-') + game + "\n", 1, {0, 79}},
        {"three games in one line",
         Padded(game, 79) + Padded(game, 79) + game + "\n",
         3,
         {0, 79, 158}},
    };
    for (const Case& c : cases) {
        talvo_test::RecordOrder order;
        ASSERT_EQ(Load(c.bytes, &order), 1) << c.name;
        EXPECT_EQ(GameCount(), c.games) << c.name;
        std::vector<int> columns;
        for (const auto& seen : order.reports) {
            columns.push_back(seen.firstColumn);
            EXPECT_EQ(seen.lineNumber, 1) << c.name;
        }
        EXPECT_EQ(columns, c.pieceColumns) << c.name;
    }
}

TEST_F(CatalogueFile, LineNumbersCountLineFeeds)
{
    talvo_test::RecordOrder order;
    ASSERT_EQ(Load(Lines(SAMPLE) + Padded("", 100, 'y') + "\n" + SAMPLE[1], &order), 1);
    std::vector<long> numbers;
    for (const auto& seen : order.reports)
        numbers.push_back(seen.lineNumber);
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3, 4, 5, 6, 6, 7));
}

TEST_F(CatalogueFile, MissingFileFails)
{
    LoadFailure why = LoadFailure::None;
    int error = 0;
    EXPECT_EQ(LoadCatalogueFrom("TALVO.DAT", nullptr, &why, &error), 0);
    EXPECT_EQ(why, LoadFailure::CannotOpen);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(LoadCatalogue(), 0);
}

TEST_F(CatalogueFile, ANameThatIsNotARegularFileCannotBeOpened)
{
    struct Case {
        const char* name;
        void (*make)();
    } cases[] = {
        {"directory", [] { ASSERT_EQ(::mkdir("TALVO.DAT", 0755), 0); }},
        {"FIFO", [] { ASSERT_EQ(::mkfifo("TALVO.DAT", 0644), 0); }},
        {"device", [] { ASSERT_EQ(::symlink("/dev/zero", "TALVO.DAT"), 0); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("TALVO.DAT");
        c.make();
        LoadFailure why = LoadFailure::None;
        EXPECT_EQ(LoadCatalogueFrom("TALVO.DAT", nullptr, &why), 0) << c.name;
        EXPECT_EQ(why, LoadFailure::NotRegularFile) << c.name;
        EXPECT_EQ(LoadCatalogue(), 0) << c.name;
    }
}

TEST_F(CatalogueFile, AnUnreadableFileFails)
{
    talvo_test::WriteBytes("TALVO.DAT", Lines(SAMPLE));
    ASSERT_EQ(::chmod("TALVO.DAT", 0), 0);
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    if (::geteuid() != 0) {
        EXPECT_EQ(LoadCatalogue(), 0);
        return;
    }
    // Root reads anything: load in a child that has dropped to an ordinary user.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        LoadFailure why = LoadFailure::None;
        int error = 0;
        int result = LoadCatalogueFrom("TALVO.DAT", nullptr, &why, &error);
        ::_exit(result == 0 && why == LoadFailure::CannotOpen && error == EACCES ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: loaded or failed for another reason, 3: could not drop root";
}

TEST_F(CatalogueFile, AnEmptyFileGivesAnEmptyCatalogue)
{
    ASSERT_EQ(Load(""), 1);
    EXPECT_EQ(bowlCount, 0);
    EXPECT_EQ(teamCount, 0);
    EXPECT_EQ(seasonCount, 0);
}

TEST_F(CatalogueFile, BinaryDataLoadsWithoutHarm)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        std::string bytes(1 << 16, '\0');
        unsigned x = seed;
        for (char& c : bytes) {
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        ASSERT_EQ(Load(bytes), 1) << seed;
    }
    // Bytes that look like the columns but hold every control byte in the names.
    std::string lines;
    for (int b = 0; b < 256; ++b) {
        if (b == '\n' || b == 0x1A)
            continue;
        std::string name(10, static_cast<char>(b));
        lines += Game(name, "1/1/88", name, "1", "x" + name, "2") + "\n";
    }
    ASSERT_EQ(Load(lines), 1);
    EXPECT_GT(bowlCount, 0);
}

TEST_F(CatalogueFile, AMegabyteLineIsReadPieceByPiece)
{
    const std::string game = Padded(Game("Rose", "1/1/88", "Iowa", "21", "Auburn", "17"), 79);
    std::string line;
    while (line.size() < (1u << 20))
        line += game;
    ASSERT_EQ(Load(std::string(1 << 20, 'x') + "\n" + line + "\n" + SAMPLE[4]), 1);
    EXPECT_EQ(GameCount(), line.size() / 79 + 1);
}

TEST_F(CatalogueFile, MoreBowlsAndTeamsThanTheTablesHoldLoadWhatFits)
{
    std::string lines;
    for (int k = 0; k < 300; ++k)
        lines += Game("Bowl " + std::to_string(k), "12/1/90", "T" + std::to_string(2 * k), "3",
                      "T" + std::to_string(2 * k + 1), "4") +
                 "\n";
    ASSERT_EQ(Load(lines), 1);
    EXPECT_EQ(bowlCount, 50);
    EXPECT_EQ(teamCount, 100);
    EXPECT_EQ(GameCount(), 50u);
}

TEST_F(CatalogueFile, ALargeFileLoads)
{
    // About 100 MB: 1,600,000 lines of 64 bytes, twenty season runs in order.
    constexpr int LINES = 1600000;
    {
        std::FILE* out = std::fopen("TALVO.DAT", "wb");
        ASSERT_NE(out, nullptr);
        for (int k = 0; k < LINES; ++k) {
            int season = 1980 + k / (LINES / 20);
            char date[16];
            std::snprintf(date, sizeof date, "12/%02d/%02d", 1 + k % 28, season % 100);
            std::string line =
                Game("Bowl " + std::to_string(k % 40), date, "Team " + std::to_string(k % 90),
                     std::to_string(k % 60), "Team " + std::to_string((k + 1) % 90),
                     std::to_string(k % 50)) +
                "\n";
            ASSERT_EQ(std::fwrite(line.data(), 1, line.size(), out), line.size());
        }
        ASSERT_EQ(std::fclose(out), 0);
    }
    EXPECT_GT(std::filesystem::file_size("TALVO.DAT"), 100'000'000u);
    ASSERT_EQ(LoadCatalogue(), 1);
    EXPECT_EQ(bowlCount, 40);
    EXPECT_EQ(teamCount, 90);
    EXPECT_EQ(seasonCount, 20);
    EXPECT_EQ(GameCount(), static_cast<std::size_t>(LINES));
    EXPECT_EQ(VerifyCatalogue(nullptr), "");
    std::filesystem::remove("TALVO.DAT");
}

TEST_F(CatalogueFile, LoadingLeavesTheFileUntouched)
{
    const std::string bytes = Lines(SAMPLE) + "\x1A trailing";
    talvo_test::WriteBytes("TALVO.DAT", bytes);
    struct timespec times[2] = {{1000000000, 123456789}, {1000000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "TALVO.DAT", times, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat("TALVO.DAT", &before), 0);
    ASSERT_EQ(LoadCatalogue(), 1);
    struct stat after {};
    ASSERT_EQ(::stat("TALVO.DAT", &after), 0);
    EXPECT_EQ(talvo_test::ReadBytes("TALVO.DAT"), bytes);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(CatalogueFile, SeasonCountStopsAtItsLargestValue)
{
    std::string lines;
    for (int k = 0; k < 33000; ++k)
        lines += Game("Rose", k % 2 ? "12/1/85" : "12/1/86", "A", "1", "B", "2") + "\n";
    ASSERT_EQ(Load(lines), 1);
    EXPECT_EQ(seasonCount, 32767);
}

std::vector<int> pointerCalls;
int hookCalls = 0;

TEST_F(CatalogueFile, HooksShowTheWaitPointerAndReserveTheOtherTables)
{
    talvo_test::WriteBytes("TALVO.DAT", Lines(SAMPLE));
    pointerCalls.clear();
    hookCalls = 0;
    catalogueHooks.setPointer = [](int p) { pointerCalls.push_back(p); };
    catalogueHooks.reserveTables = [] {
        ++hookCalls;
        return true;
    };
    ASSERT_EQ(LoadCatalogue(), 1);
    EXPECT_THAT(pointerCalls, ElementsAre(3, 1));
    EXPECT_EQ(hookCalls, 1);

    pointerCalls.clear();
    catalogueHooks.reserveTables = [] {
        ++hookCalls;
        return false;
    };
    EXPECT_EQ(LoadCatalogue(), 0);
    EXPECT_TRUE(pointerCalls.empty());
    EXPECT_EQ(hookCalls, 2);

    std::filesystem::remove("TALVO.DAT");
    EXPECT_EQ(LoadCatalogue(), 0);
    EXPECT_TRUE(pointerCalls.empty());
    EXPECT_EQ(hookCalls, 2);  // no reservation without a file
}

int reservesLeft = 0;

TEST_F(CatalogueFile, AFailedReservationFailsTheLoad)
{
    // The sample, then enough games of its bowls for a second block of records.
    std::vector<std::string> lines = SAMPLE;
    for (int k = 0; k < 70; ++k)
        lines.push_back(Game(k % 2 ? "Rose" : "Sun", "1/1/90", "Iowa", "1", "USC", "2"));
    talvo_test::WriteBytes("TALVO.DAT", Lines(lines));
    struct Case {
        int succeeding;  // reservations that succeed before one fails
        std::vector<int> pointer;
        LoadFailure why;
    } cases[] = {
        {0, {}, LoadFailure::NoTables},     {2, {}, LoadFailure::NoTables},
        {3, {3, 1}, LoadFailure::NoMemory},  // the first block of records
        {4, {3, 1}, LoadFailure::NoMemory},  // the first bowl entry
        {5, {3, 1}, LoadFailure::NoMemory},  // the second bowl entry
        {6, {3, 1}, LoadFailure::NoMemory},  // the second block of records
    };
    catalogueHooks.setPointer = [](int p) { pointerCalls.push_back(p); };
    for (const Case& c : cases) {
        pointerCalls.clear();
        reservesLeft = c.succeeding;
        catalogueReserve = [](std::size_t size) -> void* {
            if (reservesLeft-- <= 0)
                return nullptr;
            return std::calloc(1, size);
        };
        LoadFailure why = LoadFailure::None;
        EXPECT_EQ(LoadCatalogueFrom("TALVO.DAT", nullptr, &why), 0) << c.succeeding;
        EXPECT_EQ(why, c.why) << c.succeeding;
        EXPECT_EQ(pointerCalls, c.pointer) << c.succeeding;
        EXPECT_EQ(bowlCount, 0);
    }
    // Where every reservation succeeds, the replaced call builds what the plain one does.
    reservesLeft = 1000;
    ASSERT_EQ(LoadCatalogue(), 1);
    const std::string replaced = Snapshot();
    catalogueReserve = nullptr;
    ASSERT_EQ(LoadCatalogue(), 1);
    EXPECT_EQ(Snapshot(), replaced);
}

// ------------------------------------------------------------ reading that fails or never ends

// How the replaced read behaves: reads of at most `chunk` bytes; after `goodReads`
// reads the next fails with `error` (EINTR only once, as a signal does).
struct ReadPlan {
    int goodReads = 1 << 30;
    std::size_t chunk = 1 << 30;
    int error = EIO;
    int calls = 0;
    std::string appendEachRead;  // appended to TALVO.DAT before every read
    int truncateAfter = -1;      // reads after which TALVO.DAT is cut to truncateTo bytes
    off_t truncateTo = 0;
};
ReadPlan plan;

ssize_t PlannedRead(int fd, void* buffer, std::size_t size)
{
    ++plan.calls;
    if (!plan.appendEachRead.empty()) {
        int out = ::open("TALVO.DAT", O_WRONLY | O_APPEND);
        if (out < 0 || ::write(out, plan.appendEachRead.data(), plan.appendEachRead.size()) < 0)
            std::abort();
        ::close(out);
    }
    if (plan.truncateAfter >= 0 && plan.calls == plan.truncateAfter + 1 &&
        ::truncate("TALVO.DAT", plan.truncateTo) != 0)
        std::abort();
    if (plan.goodReads-- <= 0) {
        errno = plan.error;
        if (plan.error == EINTR)
            plan.error = 0;  // the next read goes through
        if (errno != 0)
            return -1;
    }
    return ::read(fd, buffer, std::min(size, plan.chunk));
}

class ReadingFile : public CatalogueFile {
protected:
    void SetUp() override
    {
        CatalogueFile::SetUp();
        plan = ReadPlan{};
        catalogueRead = PlannedRead;
    }
    void TearDown() override
    {
        catalogueRead = nullptr;
        CatalogueFile::TearDown();
    }
};

std::string ManyGames(int count)
{
    std::string out;
    for (int k = 0; k < count; ++k)
        out += Game("Bowl " + std::to_string(k % 7), "12/20/85", "Team " + std::to_string(k % 30),
                    "3", "Team " + std::to_string((k + 1) % 30), "4") +
               "\n";
    return out;
}

TEST_F(ReadingFile, AReadErrorFailsTheLoadWhereverItFalls)
{
    const std::string bytes = ManyGames(3000);  // about 190 KB, 65 bytes a line
    struct Case {
        const char* name;
        int goodReads;
        std::size_t chunk;
        long endLine;  // where the reader stood
        long long endOffset;
    } cases[] = {
        {"the first read", 0, 1 << 30, 1, 0},
        {"in the middle of a line", 1, 4000, 62, 4000},
        {"right after a line", 1, 65 * 100, 101, 6500},
        {"after most of the file", 40, 4096, 2521, 40 * 4096},
    };
    catalogueHooks.setPointer = [](int p) { pointerCalls.push_back(p); };
    for (const Case& c : cases) {
        plan = ReadPlan{};
        plan.goodReads = c.goodReads;
        plan.chunk = c.chunk;
        pointerCalls.clear();
        talvo_test::RecordOrder order;
        talvo_test::WriteBytes("TALVO.DAT", bytes);
        LoadFailure why = LoadFailure::None;
        int error = 0;
        EXPECT_EQ(LoadCatalogueFrom("TALVO.DAT", &order, &why, &error), 0) << c.name;
        EXPECT_EQ(why, LoadFailure::ReadError) << c.name;
        EXPECT_EQ(error, EIO) << c.name;
        EXPECT_EQ(order.summary.end, ReadEnd::ReadError) << c.name;
        EXPECT_EQ(order.summary.error, EIO) << c.name;
        EXPECT_EQ(order.summary.endLine, c.endLine) << c.name;
        EXPECT_EQ(order.summary.endOffset, c.endOffset) << c.name;
        EXPECT_EQ(order.reports.size(), static_cast<std::size_t>(c.endLine - 1)) << c.name;
        // Nothing of the file is left to be shown as if it were all of it.
        EXPECT_EQ(bowlCount, 0) << c.name;
        EXPECT_EQ(teamCount, 0) << c.name;
        EXPECT_EQ(bowlList, nullptr) << c.name;
        EXPECT_THAT(pointerCalls, ElementsAre(3, 1)) << c.name;
        plan = ReadPlan{};
        plan.goodReads = c.goodReads;
        plan.chunk = c.chunk;
        EXPECT_EQ(LoadCatalogue(), 0) << c.name;  // the same through the viewer's entry
    }
    plan = ReadPlan{};
    plan.goodReads = 0;
    EXPECT_EQ(LoadCatalogue(), 0);
    EXPECT_EQ(LoadCatalogueFailure(),
              "cannot read " + (dir_.path() / "TALVO.DAT").string() + ": Input/output error");
    catalogueRead = nullptr;
    EXPECT_EQ(LoadCatalogue(), 1);
    EXPECT_EQ(LoadCatalogueFailure(), "");
    EXPECT_EQ(GameCount(), 3000u);
}

TEST_F(ReadingFile, ShortAndInterruptedReadsGiveTheSameCatalogue)
{
    std::string bytes = ManyGames(500);
    for (std::size_t at = 0; at < bytes.size(); at += 97)
        bytes.insert(at, "\r");  // CRs everywhere, some before LF
    catalogueRead = nullptr;
    ASSERT_EQ(Load(bytes), 1);
    const std::string whole = Snapshot();
    catalogueRead = PlannedRead;
    for (std::size_t chunk : {1u, 2u, 3u, 79u, 80u, 81u, 4095u}) {
        plan = ReadPlan{};
        plan.chunk = chunk;
        ASSERT_EQ(Load(bytes), 1) << chunk;
        EXPECT_EQ(Snapshot(), whole) << chunk;
    }
    plan = ReadPlan{};
    plan.goodReads = 0;
    plan.error = EINTR;
    plan.chunk = 1000;
    ASSERT_EQ(Load(bytes), 1);
    EXPECT_EQ(Snapshot(), whole);
}

TEST_F(ReadingFile, AFileThatGrowsWhileItIsReadIsReadToItsSizeAtOpen)
{
    const std::string bytes = ManyGames(1000);
    plan.chunk = 4096;
    plan.appendEachRead = Game("Growing", "12/20/86", "More", "1", "Still more", "2") + "\n";
    talvo_test::RecordOrder order;
    ASSERT_EQ(Load(bytes, &order), 1);
    EXPECT_EQ(order.summary.end, ReadEnd::EndOfFile);
    EXPECT_EQ(order.summary.fileSize, static_cast<long long>(bytes.size()));
    EXPECT_EQ(order.summary.endOffset, static_cast<long long>(bytes.size()));
    EXPECT_EQ(GameCount(), 1000u);
    EXPECT_THAT(BowlNames(), Not(Contains("Growing")));
    EXPECT_GT(std::filesystem::file_size("TALVO.DAT"), bytes.size());  // it did grow
    // Every read asked for no more than was left of the size at open.
    EXPECT_EQ(plan.calls, static_cast<int>((bytes.size() + 4095) / 4096));
}

TEST_F(ReadingFile, AFileThatShrinksWhileItIsReadFailsTheLoad)
{
    const std::string bytes = ManyGames(3000);  // about 190 KB, 65 bytes a line
    const auto size = static_cast<off_t>(bytes.size());
    struct Case {
        const char* name;
        int truncateAfter;  // reads of 4096 bytes before the file is cut
        off_t truncateTo;
        bool loads;
    } cases[] = {
        {"emptied before the first read", 0, 0, false},
        {"cut in the middle of a line", 1, 6000, false},
        {"cut right after a line", 2, 65 * 150, false},
        {"one byte short of its size at open", 10, size - 1, false},
        {"cut to the size it had", 10, size, true},
    };
    catalogueHooks.setPointer = [](int p) { pointerCalls.push_back(p); };
    for (const Case& c : cases) {
        plan = ReadPlan{};
        plan.chunk = 4096;
        plan.truncateAfter = c.truncateAfter;
        plan.truncateTo = c.truncateTo;
        pointerCalls.clear();
        talvo_test::RecordOrder order;
        talvo_test::WriteBytes("TALVO.DAT", bytes);
        LoadFailure why = LoadFailure::None;
        int error = -1;
        ASSERT_EQ(LoadCatalogueFrom("TALVO.DAT", &order, &why, &error), c.loads ? 1 : 0) << c.name;
        EXPECT_EQ(order.summary.fileSize, size) << c.name;
        EXPECT_THAT(pointerCalls, ElementsAre(3, 1)) << c.name;
        if (c.loads) {
            EXPECT_EQ(order.summary.end, ReadEnd::EndOfFile) << c.name;
            EXPECT_EQ(GameCount(), 3000u) << c.name;
            continue;
        }
        EXPECT_EQ(why, LoadFailure::FileShrank) << c.name;
        EXPECT_EQ(error, 0) << c.name;
        EXPECT_EQ(order.summary.end, ReadEnd::Shrank) << c.name;
        EXPECT_LE(order.summary.endOffset, static_cast<long long>(c.truncateTo)) << c.name;
        // Nothing of the part that was read is left to be shown as the whole file.
        EXPECT_EQ(bowlCount, 0) << c.name;
        EXPECT_EQ(bowlList, nullptr) << c.name;
    }
    plan = ReadPlan{};
    plan.truncateAfter = 0;
    plan.truncateTo = 100;
    talvo_test::WriteBytes("TALVO.DAT", bytes);
    EXPECT_EQ(LoadCatalogue(), 0);
    EXPECT_EQ(LoadCatalogueFailure(), "cannot read " + (dir_.path() / "TALVO.DAT").string() +
                                          ": file shrank while being read");
}

TEST_F(ReadingFile, AFileThatAnotherProgramKeepsAppendingToLoadsOnce)
{
    catalogueRead = nullptr;
    const std::string bytes = ManyGames(20000);
    talvo_test::WriteBytes("TALVO.DAT", bytes);
    std::atomic<bool> stop{false};
    std::atomic<long> appended{0};
    std::thread writer([&] {
        int out = ::open("TALVO.DAT", O_WRONLY | O_APPEND);
        const std::string line = Game("Appended", "12/20/86", "Writer", "1", "Other", "2") + "\n";
        while (!stop && out >= 0) {
            if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                break;
            ++appended;
        }
        if (out >= 0)
            ::close(out);
    });
    while (appended < 100)
        std::this_thread::yield();
    talvo_test::ReportLog log;
    int result = LoadCatalogueFrom("TALVO.DAT", &log);
    stop = true;
    writer.join();
    ASSERT_EQ(result, 1);
    ASSERT_TRUE(log.ended);
    EXPECT_GE(log.summary.fileSize, static_cast<long long>(bytes.size()));
    EXPECT_EQ(log.summary.endOffset, log.summary.fileSize);
    // What was loaded is exactly what the reference makes of the bytes up to that size.
    std::string prefix = talvo_test::ReadBytes("TALVO.DAT")
                             .substr(0, static_cast<std::size_t>(log.summary.fileSize));
    EXPECT_EQ(talvo_test::LoadedDump(result, log), talvo_test::ReferenceDump(prefix));
}

}  // namespace
