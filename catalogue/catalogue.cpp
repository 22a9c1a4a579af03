// The game catalogue and the reader of TALVO.DAT.
#include "catalogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "catalogue_reader.h"

BowlEntry** bowlList = nullptr;
std::int16_t bowlCount = 0;
GameRecord** yearIndex = nullptr;
std::int16_t seasonCount = 0;
char (*teamTable)[20] = nullptr;
std::int16_t teamCount = 0;

CatalogueHooks catalogueHooks;
void* (*catalogueReserve)(std::size_t size) = nullptr;

namespace {

constexpr char END_MARKER = static_cast<char>(0xFF);
constexpr int NAME_BYTES = 20;

void* Reserve(std::size_t size) {
    if (catalogueReserve != nullptr) {
        return catalogueReserve(size);
    }
    return std::calloc(1, size);
}

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Copies columns [col, col + width) of a line whose bytes past its end are zero, ends
// the text there and trims it.
void TakeName(const char* line, int col, int width, char (&name)[NAME_BYTES]) {
    std::memcpy(name, line + col, static_cast<std::size_t>(width));
    std::memset(name + width, 0, NAME_BYTES - static_cast<std::size_t>(width));
    TrimRight(name);
}

int SeasonOf(int month, int year) { return 1900 + year - (month < 3 ? 1 : 0); }

// The bytes of TALVO.DAT as text mode gives them: carriage return + line feed is one
// line feed, and Ctrl-Z ends the file.
class TextReader {
public:
    explicit TextReader(int fd) : fd_(fd) {}

    enum Status { Byte, End, CtrlZ, Error };

    // Reads one piece of at most LINE_BYTES bytes up to and including a line feed.
    // Returns Byte when a piece was read (into line, length n), otherwise why reading
    // ended; a piece that a failing read had begun is dropped.
    Status ReadPiece(char* line, int& n) {
        n = 0;
        while (n < LINE_BYTES) {
            int c = 0;
            Status s = Next(c);
            if (s != Byte) {
                if (s == Error) {
                    n = 0;
                    return Error;
                }
                ended_ = s;
                return n > 0 ? Byte : s;
            }
            line[n++] = static_cast<char>(c);
            if (c == '\n') {
                break;
            }
        }
        return Byte;
    }

    bool Ended(Status& why) const {
        why = ended_;
        return ended_ != Byte;
    }
    long long Offset() const { return offset_; }
    int error() const { return error_; }

private:
    // A raw byte, or why there is none.
    Status Raw(int& c) {
        if (pos_ == len_) {
            if (eof_) {
                return End;
            }
            for (;;) {
                ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got < 0) {
                    error_ = errno;
                    return Error;
                }
                if (got == 0) {
                    eof_ = true;
                    return End;
                }
                pos_ = 0;
                len_ = static_cast<std::size_t>(got);
                if (catalogueHooks.progress != nullptr) {
                    catalogueHooks.progress();
                }
                break;
            }
        }
        c = buffer_[pos_++];
        ++offset_;
        return Byte;
    }

    Status Next(int& c) {
        if (ended_ != Byte) {
            return ended_;
        }
        int b = 0;
        Status s = Byte;
        if (held_ >= 0) {
            b = held_;
            held_ = -1;
        } else {
            s = Raw(b);
            if (s != Byte) {
                return s;
            }
        }
        if (b == 0x1A) {
            --offset_;
            return CtrlZ;
        }
        if (b == '\r') {
            int after = 0;
            Status t = Raw(after);
            if (t == Error) {
                return Error;
            }
            if (t == Byte) {
                if (after == '\n') {
                    b = '\n';
                } else {
                    held_ = after;
                }
            }
        }
        c = b;
        return Byte;
    }

    int fd_;
    unsigned char buffer_[1 << 16];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool eof_ = false;
    int held_ = -1;
    Status ended_ = Byte;
    long long offset_ = 0;   // bytes of the file consumed (a Ctrl-Z's own offset once met)
    int error_ = 0;
};

// State of one load that the catalogue does not keep.
struct Loader {
    int currentSeason = 0;
    GameRecord* previousInRun = nullptr;
    GameRecord* lastInBowl[MAX_BOWLS] = {};   // same slots as bowlList
};

// Finds or creates the line's bowl and team names and stores its record. Nothing is
// stored when there is no room for a new bowl or team name, or no memory.
LineOutcome StoreGame(Loader& loader, const LineFields& f, LineReason& reason,
                      GameRecord*& stored) {
    stored = nullptr;

    int slot = 0;
    bool bowlFound = false;
    for (; slot < bowlCount; ++slot) {
        int order = CompareNames(f.bowl, bowlList[slot]->name);
        if (order == 0) {
            bowlFound = true;
            break;
        }
        if (order < 0) {
            break;
        }
    }
    if (!bowlFound && bowlCount >= MAX_BOWLS) {
        reason = LineReason::NoRoomForBowl;
        return LineOutcome::Refused;
    }

    int found1 = -1;
    int found2 = -1;
    for (int t = 0; t < teamCount && (found1 < 0 || found2 < 0); ++t) {
        if (found1 < 0 && std::strcmp(teamTable[t], f.team1) == 0) {
            found1 = t;
        }
        if (found2 < 0 && std::strcmp(teamTable[t], f.team2) == 0) {
            found2 = t;
        }
    }
    bool new1 = found1 < 0;
    bool new2 = found2 < 0 && std::strcmp(f.team1, f.team2) != 0;
    if (teamCount + (new1 ? 1 : 0) + (new2 ? 1 : 0) > MAX_TEAMS) {
        reason = LineReason::NoRoomForTeam;
        return LineOutcome::Refused;
    }

    auto* record = static_cast<GameRecord*>(Reserve(sizeof(GameRecord)));
    if (record == nullptr) {
        reason = LineReason::NoMemory;
        return LineOutcome::Refused;
    }
    if (!bowlFound) {
        auto* entry = static_cast<BowlEntry*>(Reserve(sizeof(BowlEntry)));
        if (entry == nullptr) {
            std::free(record);
            reason = LineReason::NoMemory;
            return LineOutcome::Refused;
        }
        std::memcpy(entry->name, f.bowl, NAME_BYTES);
        entry->firstGame = nullptr;
        for (int k = bowlCount; k > slot; --k) {
            bowlList[k] = bowlList[k - 1];
            loader.lastInBowl[k] = loader.lastInBowl[k - 1];
        }
        bowlList[slot] = entry;
        loader.lastInBowl[slot] = nullptr;
        ++bowlCount;
    }
    BowlEntry* entry = bowlList[slot];

    record->bowl = entry;
    record->date = (static_cast<std::int32_t>(f.month) + 100 * static_cast<std::int32_t>(f.year)) * 100 +
                   static_cast<std::int32_t>(f.day);
    std::memcpy(record->team1, f.team1, NAME_BYTES);
    std::memcpy(record->team2, f.team2, NAME_BYTES);
    record->score1 = static_cast<std::int16_t>(f.score1);
    record->score2 = static_cast<std::int16_t>(f.score2);
    record->nextInSeason = nullptr;
    record->nextInBowl = nullptr;

    if (loader.previousInRun == nullptr) {
        yearIndex[f.season - FIRST_SEASON] = record;
    } else {
        loader.previousInRun->nextInSeason = record;
    }
    loader.previousInRun = record;

    // The chain's last game is kept by the loader, so appending does not walk the chain.
    if (entry->firstGame == nullptr) {
        entry->firstGame = record;
    } else {
        loader.lastInBowl[slot]->nextInBowl = record;
    }
    loader.lastInBowl[slot] = record;

    if (new1) {
        std::memcpy(teamTable[teamCount++], f.team1, NAME_BYTES);
    }
    if (new2) {
        std::memcpy(teamTable[teamCount++], f.team2, NAME_BYTES);
    }
    stored = record;
    return LineOutcome::Accepted;
}

void SetPointer(int systemPointer) {
    if (catalogueHooks.setPointer != nullptr) {
        catalogueHooks.setPointer(systemPointer);
    }
}

constexpr int SPTR_ARROW_POINTER = 1;
constexpr int SPTR_WAIT_POINTER = 3;

}  // namespace

int CompareNames(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

char* TrimRight(char* text) {
    std::size_t n = std::strlen(text);
    while (n > 0 && IsTrimmed(text[n - 1])) {
        text[--n] = '\0';
    }
    return text;
}

bool ReadNumber(const char* field, int width, int& pos, int& value) {
    while (pos < width && field[pos] != '\0' && IsSpace(field[pos])) {
        ++pos;
    }
    int taken = 0;
    bool negative = false;
    if (pos < width && (field[pos] == '+' || field[pos] == '-')) {
        negative = field[pos] == '-';
        ++pos;
        ++taken;
    }
    int digits = 0;
    int number = 0;
    while (taken < 2 && pos < width && IsDigit(field[pos])) {
        number = number * 10 + (field[pos] - '0');
        ++pos;
        ++taken;
        ++digits;
    }
    if (digits == 0) {
        return false;
    }
    value = negative ? -number : number;
    return true;
}

LineOutcome ReadStageOne(char* line, LineFields& f, LineReason& reason) {
    reason = LineReason::None;
    std::memset(&f, 0, sizeof f);
    // The line ends at its first zero byte; nothing after it is ever seen.
    std::size_t length = std::strlen(line);
    std::memset(line + length, 0, LINE_BUFFER - length);
    TrimRight(line);
    if (line[0] == '\0') {
        return LineOutcome::Blank;
    }
    if (line[0] == ';') {
        return LineOutcome::Comment;
    }
    TakeName(line, COL_BOWL, WIDTH_BOWL, f.bowl);

    const char* date = line + COL_DATE;
    int pos = 0;
    int* parts[3] = {&f.month, &f.day, &f.year};
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (pos >= WIDTH_DATE || date[pos] != '/') {
                reason = LineReason::DateNotRead;
                return LineOutcome::Skipped;
            }
            ++pos;
        }
        if (!ReadNumber(date, WIDTH_DATE, pos, *parts[k])) {
            reason = LineReason::DateNotRead;
            return LineOutcome::Skipped;
        }
    }
    f.season = SeasonOf(f.month, f.year);
    if (f.season < FIRST_SEASON) {
        reason = LineReason::SeasonTooEarly;
        return LineOutcome::Skipped;
    }
    if (f.season >= FIRST_SEASON + SEASON_SLOTS) {
        reason = LineReason::SeasonTooLate;
        return LineOutcome::Skipped;
    }
    return LineOutcome::Accepted;
}

LineOutcome ReadStageTwo(const char* line, LineFields& f, LineReason& reason) {
    reason = LineReason::None;
    TakeName(line, COL_TEAM1, WIDTH_TEAM, f.team1);

    if (line[COL_SCORE1] == ' ' && line[COL_SCORE1 + 1] == ' ') {
        f.score1 = 0;
    } else {
        int pos = 0;
        if (!ReadNumber(line + COL_SCORE1, WIDTH_SCORE, pos, f.score1)) {
            reason = line[COL_SCORE1] == '\0' ? LineReason::FirstScoreMissing
                                              : LineReason::FirstScoreBad;
            return LineOutcome::Rejected;
        }
    }

    TakeName(line, COL_TEAM2, WIDTH_TEAM, f.team2);

    if (line[COL_SCORE2] == '\0') {
        f.score2 = 0;
    } else {
        int pos = 0;
        if (!ReadNumber(line + COL_SCORE2, WIDTH_SCORE, pos, f.score2)) {
            reason = LineReason::SecondScoreBad;
            return LineOutcome::Rejected;
        }
    }
    return LineOutcome::Accepted;
}

void SwapTeamNames(char* a, char* b) {
    char temporary[NAME_BYTES];
    std::memcpy(temporary, a, NAME_BYTES);
    std::memcpy(a, b, NAME_BYTES);
    std::memcpy(b, temporary, NAME_BYTES);
}

void SortTeams(std::int16_t first, std::int16_t last) {
    if (last <= first) {
        return;
    }
    char pivot[NAME_BYTES];
    std::memcpy(pivot, teamTable[first], NAME_BYTES);
    std::int16_t i = first;
    std::int16_t j = static_cast<std::int16_t>(last + 1);
    do {
        // Stops at the slot after the range at the latest: it holds an enclosing
        // pivot or the end marker, neither smaller than anything here, except that a
        // name beginning with 0xFF is not smaller than the marker, so the bound is kept
        // explicitly rather than left to the marker.
        do {
            ++i;
        } while (i <= last && CompareNames(teamTable[i], pivot) < 0);
        do {
            --j;
        } while (CompareNames(teamTable[j], pivot) > 0);
        if (j > i) {
            SwapTeamNames(teamTable[i], teamTable[j]);
        }
    } while (j > i);
    SwapTeamNames(teamTable[first], teamTable[j]);
    SortTeams(first, static_cast<std::int16_t>(j - 1));
    SortTeams(static_cast<std::int16_t>(j + 1), last);
}

void ResetCatalogue() {
    if (bowlList != nullptr) {
        for (int k = 0; k < bowlCount; ++k) {
            BowlEntry* entry = bowlList[k];
            GameRecord* game = entry->firstGame;
            while (game != nullptr) {
                GameRecord* next = game->nextInBowl;
                std::free(game);
                game = next;
            }
            std::free(entry);
        }
    }
    std::free(bowlList);
    std::free(yearIndex);
    std::free(teamTable);
    bowlList = nullptr;
    yearIndex = nullptr;
    teamTable = nullptr;
    bowlCount = 0;
    seasonCount = 0;
    teamCount = 0;
}

int LoadCatalogueFrom(const char* path, LoadObserver* observer, LoadFailure* failure,
                      int* openError) {
    LoadFailure dummyFailure = LoadFailure::None;
    int dummyError = 0;
    LoadFailure& why = failure != nullptr ? *failure : dummyFailure;
    int& error = openError != nullptr ? *openError : dummyError;
    why = LoadFailure::None;
    error = 0;

    ResetCatalogue();

    // Without blocking, so that a FIFO cannot hold the program before it is refused.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        why = LoadFailure::CannotOpen;
        return 0;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : 0;
        ::close(fd);
        why = LoadFailure::NotRegularFile;
        return 0;
    }

    bowlList = static_cast<BowlEntry**>(Reserve(MAX_BOWLS * sizeof(BowlEntry*)));
    yearIndex = static_cast<GameRecord**>(Reserve(SEASON_SLOTS * sizeof(GameRecord*)));
    teamTable = static_cast<char(*)[NAME_BYTES]>(Reserve((MAX_TEAMS + 1) * NAME_BYTES));
    bool reserved = bowlList != nullptr && yearIndex != nullptr && teamTable != nullptr;
    if (catalogueHooks.reserveTables != nullptr && !catalogueHooks.reserveTables()) {
        reserved = false;
    }
    if (!reserved) {
        ::close(fd);
        ResetCatalogue();
        why = LoadFailure::NoTables;
        return 0;
    }

    auto* reader = new (std::nothrow) TextReader(fd);
    if (reader == nullptr) {
        ::close(fd);
        ResetCatalogue();
        why = LoadFailure::NoTables;
        return 0;
    }

    SetPointer(SPTR_WAIT_POINTER);

    Loader loader;
    char line[LINE_BUFFER];
    long lineNumber = 1;
    int column = 0;
    bool failed = false;
    for (;;) {
        int n = 0;
        std::memset(line, 0, sizeof line);
        if (reader->ReadPiece(line, n) != TextReader::Byte) {
            break;
        }
        LineReport report{};
        report.lineNumber = lineNumber;
        report.firstColumn = column;
        report.raw = nullptr;
        report.rawLength = n;
        char raw[LINE_BUFFER];
        if (observer != nullptr) {
            std::memcpy(raw, line, static_cast<std::size_t>(n));
            report.raw = raw;
        }
        bool endsLine = line[n - 1] == '\n';
        TextReader::Status ended = TextReader::Byte;
        report.continued = !endsLine && !reader->Ended(ended);

        LineFields fields;
        LineReason reason = LineReason::None;
        GameRecord* record = nullptr;
        LineOutcome outcome = ReadStageOne(line, fields, reason);
        if (outcome == LineOutcome::Accepted) {
            if (fields.season != loader.currentSeason) {
                loader.currentSeason = fields.season;
                loader.previousInRun = nullptr;
                // Saturates rather than wrapping negative on a file of endless runs.
                if (seasonCount < std::numeric_limits<std::int16_t>::max()) {
                    ++seasonCount;
                }
            }
            outcome = ReadStageTwo(line, fields, reason);
            if (outcome == LineOutcome::Accepted) {
                outcome = StoreGame(loader, fields, reason, record);
            }
        }
        if (observer != nullptr) {
            report.outcome = outcome;
            report.reason = reason;
            report.fields = outcome == LineOutcome::Blank || outcome == LineOutcome::Comment
                                ? nullptr
                                : &fields;
            report.record = record;
            observer->OnLine(report);
        }
        if (reason == LineReason::NoMemory) {
            failed = true;
            break;
        }
        if (endsLine) {
            ++lineNumber;
            column = 0;
        } else {
            column += n;
        }
    }
    if (observer != nullptr) {
        ReadSummary summary{};
        TextReader::Status ended = TextReader::End;
        reader->Ended(ended);
        summary.end = ended == TextReader::CtrlZ ? ReadEnd::CtrlZ
                      : reader->error() != 0     ? ReadEnd::ReadError
                                                 : ReadEnd::EndOfFile;
        summary.fileSize = static_cast<long long>(info.st_size);
        summary.endOffset = reader->Offset();
        summary.endLine = lineNumber;
        summary.error = reader->error();
        if (!failed) {
            observer->OnEnd(summary);
        }
    }
    delete reader;
    ::close(fd);

    if (failed) {
        SetPointer(SPTR_ARROW_POINTER);
        ResetCatalogue();
        why = LoadFailure::NoMemory;
        return 0;
    }

    teamTable[teamCount][0] = END_MARKER;
    teamTable[teamCount][1] = '\0';
    SortTeams(0, static_cast<std::int16_t>(teamCount - 1));

    SetPointer(SPTR_ARROW_POINTER);
    return 1;
}

int LoadCatalogue() { return LoadCatalogueFrom("TALVO.DAT", nullptr); }
