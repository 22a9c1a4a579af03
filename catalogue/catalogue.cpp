// The loader of TALVO.DAT and the catalogue's public calls: the tables it builds, what
// one load holds while it runs, and the failure it reports.
#include "catalogue/catalogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "catalogue/catalogue_reader.h"
#include "catalogue/line_stages.h"
#include "catalogue/name_index.h"
#include "catalogue/piece_reader.h"
#include "catalogue/record_store.h"
#include "escape/escape.h"

BowlEntry** bowlList = nullptr;
std::int16_t bowlCount = 0;
GameRecord** yearIndex = nullptr;
std::int16_t seasonCount = 0;
char (*teamTable)[20] = nullptr;
std::int16_t teamCount = 0;

CatalogueHooks catalogueHooks;

namespace {

using namespace catalogue_detail;

constexpr char END_MARKER = static_cast<char>(0xFF);
constexpr int NAME_BYTES = 20;
constexpr int SPTR_ARROW_POINTER = 1;
constexpr int SPTR_WAIT_POINTER = 3;

RecordStore records;

// The team view's game of each team and season, by teamTable slot: built at the end of
// each load from the loader's own table.
const GameRecord* teamSeasonGame[MAX_TEAMS][SEASON_SLOTS];

// A team's first game in a season run: its number, and the run's stamp (the number of
// the run's first game + 1; 0 for none).
struct RunGame {
    std::uint32_t game;
    std::uint32_t run;
};

// State of one load that the catalogue does not keep.
struct Loader {
    int currentSeason = 0;
    GameRecord* previousInRun = nullptr;
    std::uint32_t slotRun[SEASON_SLOTS] = {};  // the stamp of the run a yearIndex slot holds
    NameIndex<128> bowls;                      // bowl name: the number it was first met with
    GameRecord* lastInBowl[MAX_BOWLS] = {};    // the tail of each bowl's chain
    int bowlsMade = 0;
    NameIndex<256> teams;  // team name: the number it was first met with (its slot while loading)
    // By team number and season slot: the team's first game in the run that slot holds
    // (another run's stamp is one of an earlier run, and so none).
    RunGame teamGames[MAX_TEAMS][SEASON_SLOTS] = {};
    std::uint64_t noted[2] = {};  // the teams whose first game of the current run is noted
};

// The team's first game of the current run, unless it has one noted already. Only the
// current run gains games, so one set of bits says which teams have theirs.
inline void NoteTeamGame(Loader& loader, int team, int slot, std::uint32_t number)
{
    std::uint64_t& word = loader.noted[team >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (team & 63);
    if ((word & bit) == 0) {
        word |= bit;
        loader.teamGames[team][slot] = {number, loader.slotRun[slot]};
    }
}

// Finds or creates the line's bowl and team names and stores its record. Nothing is
// stored when there is no room for a new bowl or team name, or no memory.
// keys are those of the names: the bowl's, the first team's and the second's.
LineOutcome StoreGame(Loader& loader, const LineFields& f, const NameKey (&keys)[3],
                      LineReason& reason, GameRecord*& stored)
{
    stored = nullptr;

    const NameKey& bowlKey = keys[0];
    const std::uint32_t bowlHash = HashOf(bowlKey);
    int bowl = loader.bowls.Find(bowlKey, bowlHash);
    if (bowl < 0 && bowlCount >= MAX_BOWLS) {
        reason = LineReason::NoRoomForBowl;
        return LineOutcome::Refused;
    }

    const NameKey& key1 = keys[1];
    const NameKey& key2 = keys[2];
    const std::uint32_t hash1 = HashOf(key1);
    const std::uint32_t hash2 = HashOf(key2);
    int team1 = loader.teams.Find(key1, hash1);
    int team2 = SameKey(key1, key2) ? team1 : loader.teams.Find(key2, hash2);
    const bool new1 = team1 < 0;
    const bool new2 = team2 < 0 && !SameKey(key1, key2);
    if (teamCount + (new1 ? 1 : 0) + (new2 ? 1 : 0) > MAX_TEAMS) {
        reason = LineReason::NoRoomForTeam;
        return LineOutcome::Refused;
    }

    std::uint32_t number = 0;
    bool lastInBlock = false;
    GameRecord* record = records.Take(number, lastInBlock);
    if (record == nullptr) {
        reason = LineReason::NoMemory;
        return LineOutcome::Refused;
    }
    if (bowl < 0) {
        auto* entry = static_cast<BowlEntry*>(ReserveMemory(sizeof(BowlEntry)));
        if (entry == nullptr) {
            records.GiveBack();
            reason = LineReason::NoMemory;
            return LineOutcome::Refused;
        }
        std::memcpy(entry->name, f.bowl, NAME_BYTES);
        entry->firstGame = nullptr;
        // Its place in the ascending list: after every smaller name.
        int slot = 0;
        while (slot < bowlCount && CompareNames(bowlList[slot]->name, f.bowl) < 0) {
            ++slot;
        }
        for (int k = bowlCount; k > slot; --k) {
            bowlList[k] = bowlList[k - 1];
        }
        bowlList[slot] = entry;
        ++bowlCount;
        bowl = loader.bowlsMade++;
        recordTables.bowls[bowl] = entry;
        loader.lastInBowl[bowl] = nullptr;
        loader.bowls.Add(bowlKey, bowlHash, bowl);
    }
    // New names take the next slots of teamTable, the first team before the second; a
    // name's number is the slot it took.
    const auto addTeam = [&loader](const NameKey& key, std::uint32_t hash, const char* name) {
        const int team = teamCount;
        loader.teams.Add(key, hash, team);
        recordTables.teamSlots[team] = static_cast<std::int16_t>(team);
        std::memcpy(teamTable[teamCount++], name, NAME_BYTES);
        return team;
    };
    if (new1)
        team1 = addTeam(key1, hash1, f.team1);
    if (new2)
        team2 = addTeam(key2, hash2, f.team2);
    if (team2 < 0)
        team2 = team1;  // the same name on both sides

    const int season = f.season - FIRST_SEASON;
    RecordAccess::Write(*record, {bowl, team1, team2, f.score1, f.score2, season, f.month, f.day},
                        lastInBlock);

    // The games of a run are stored one after another: the run's previous game is the
    // record stored last, and the chain goes on from it.
    if (loader.previousInRun == nullptr) {
        yearIndex[season] = record;
        loader.slotRun[season] = number + 1;
    } else {
        RecordAccess::Continue(*loader.previousInRun);
    }
    loader.previousInRun = record;
    NoteTeamGame(loader, team1, season, number);
    NoteTeamGame(loader, team2, season, number);

    // The chain's last game is kept by the loader, so appending does not walk the chain.
    BowlEntry* entry = recordTables.bowls[bowl];
    if (entry->firstGame == nullptr) {
        entry->firstGame = record;
    } else {
        RecordAccess::LinkBowl(*loader.lastInBowl[bowl], number);
    }
    loader.lastInBowl[bowl] = record;

    stored = record;
    return LineOutcome::Accepted;
}

// After the names are sorted: each team number's slot, and the team view's table by
// slot.
void SettleTeams(const Loader& loader)
{
    for (int slot = 0; slot < teamCount; ++slot) {
        const NameKey key = KeyOf(teamTable[slot]);
        const int number = loader.teams.Find(key, HashOf(key));
        recordTables.teamSlots[number] = static_cast<std::int16_t>(slot);
    }
    for (int number = 0; number < teamCount; ++number) {
        for (int s = 0; s < SEASON_SLOTS; ++s) {
            const RunGame& entry = loader.teamGames[number][s];
            teamSeasonGame[recordTables.teamSlots[number]][s] =
                entry.run != 0 && entry.run == loader.slotRun[s] ? RecordNumbered(entry.game)
                                                                 : nullptr;
        }
    }
}

void SetPointer(int systemPointer)
{
    if (catalogueHooks.setPointer != nullptr) {
        catalogueHooks.setPointer(systemPointer);
    }
}

// What one load holds, each released however the load ends.

// The file, closed at the end of the load.
class OpenFile {
public:
    explicit OpenFile(const char* path)
        // Without blocking, so that a FIFO cannot hold the program before it is refused.
        : fd_(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
    {
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

// The catalogue being built: released again unless the load keeps it.
class CatalogueBuilt {
public:
    CatalogueBuilt() = default;
    CatalogueBuilt(const CatalogueBuilt&) = delete;
    CatalogueBuilt& operator=(const CatalogueBuilt&) = delete;
    ~CatalogueBuilt()
    {
        if (!kept_)
            ResetCatalogue();
    }
    void Keep() { kept_ = true; }

private:
    bool kept_ = false;
};

// The wait pointer while the file is read, the arrow again when the load ends.
class WaitPointer {
public:
    WaitPointer() { SetPointer(SPTR_WAIT_POINTER); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;
    ~WaitPointer() { SetPointer(SPTR_ARROW_POINTER); }
};

// The reader and the loader's state, in one reservation.
struct LoadState {
    LoadState(int fd, long long size) : reader(fd, size) {}
    TextReader reader;
    Loader loader;
};

struct LoadResult {
    LoadFailure why = LoadFailure::None;
    int error = 0;  // errno of a failed open or read; ENOMEM for NoMemory
};

// The bowl entries and tables, and the counts back to 0; the records stay.
void ReleaseTables()
{
    if (bowlList != nullptr) {
        for (int k = 0; k < bowlCount; ++k) {
            std::free(bowlList[k]);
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
    std::memset(recordTables.bowls, 0, sizeof recordTables.bowls);
    std::memset(recordTables.teamSlots, 0, sizeof recordTables.teamSlots);
    std::memset(teamSeasonGame, 0, sizeof teamSeasonGame);
}

// The catalogue's own tables, and the program's (the hook); false when any is missing.
bool ReserveTables()
{
    bowlList = static_cast<BowlEntry**>(ReserveMemory(MAX_BOWLS * sizeof(BowlEntry*)));
    yearIndex = static_cast<GameRecord**>(ReserveMemory(SEASON_SLOTS * sizeof(GameRecord*)));
    teamTable = static_cast<char(*)[NAME_BYTES]>(ReserveMemory((MAX_TEAMS + 1) * NAME_BYTES));
    bool reserved = bowlList != nullptr && yearIndex != nullptr && teamTable != nullptr;
    if (catalogueHooks.reserveTables != nullptr && !catalogueHooks.reserveTables()) {
        reserved = false;
    }
    return reserved;
}

// The season step between the stages: a season other than the current one starts a run.
inline void SeasonStep(Loader& loader, int season)
{
    if (season != loader.currentSeason) {
        loader.currentSeason = season;
        loader.previousInRun = nullptr;
        loader.noted[0] = loader.noted[1] = 0;
        // Saturates rather than wrapping negative on a file of endless runs.
        if (seasonCount < std::numeric_limits<std::int16_t>::max()) {
            ++seasonCount;
        }
    }
}

// Both stages and the store on one piece of n bytes (text before its first zero byte).
LineOutcome TakePiece(Loader& loader, char* line, int n, int text, LineFields& fields,
                      LineReason& reason, GameRecord*& record)
{
    record = nullptr;
    int length = 0;
    LineOutcome outcome = StageOne(line, n, text, length, fields, reason);
    if (outcome != LineOutcome::Accepted) {
        return outcome;
    }
    SeasonStep(loader, fields.season);
    outcome = StageTwo(line, length, fields, reason);
    if (outcome != LineOutcome::Accepted) {
        return outcome;
    }
    const NameKey keys[3] = {KeyOf(fields.bowl), KeyOf(fields.team1), KeyOf(fields.team2)};
    return StoreGame(loader, fields, keys, reason, record);
}

// How reading the lines ended.
enum class LinesEnd : std::uint8_t { Read, ReadFailed, NoMemory };

// Every piece of the file through the stages into the catalogue, each told to the
// observer; then, unless memory ran out, where reading ended.
LinesEnd ReadLines(LoadState& state, LoadObserver* observer, long long fileSize)
{
    TextReader& reader = state.reader;
    alignas(16) char line[LINE_BUFFER];
    long lineNumber = 1;
    int column = 0;
    LinesEnd end = LinesEnd::Read;
    for (;;) {
        // Nearly every line is plain: read where it stands in the block, in one step.
        const unsigned char* plain = nullptr;
        int plainLength = 0;
        int plainRaw = 0;
        LineFields fields;
        NameKey keys[3];
        if (reader.PlainLine(plain, plainLength, plainRaw) &&
            StagePlain(plain, plainLength, fields, keys)) {
            reader.Skip(plainRaw);
            SeasonStep(state.loader, fields.season);
            LineReason reason = LineReason::None;
            GameRecord* record = nullptr;
            const LineOutcome outcome = StoreGame(state.loader, fields, keys, reason, record);
            if (observer != nullptr) {
                char raw[LINE_BUFFER];
                std::memcpy(raw, plain, static_cast<std::size_t>(plainLength));
                raw[plainLength] = '\n';
                LineReport report{};
                report.lineNumber = lineNumber;
                report.firstColumn = column;
                report.continued = false;
                report.raw = raw;
                report.rawLength = plainLength + 1;
                report.outcome = outcome;
                report.reason = reason;
                report.fields = &fields;
                report.record = record;
                observer->OnLine(report);
            }
            if (reason == LineReason::NoMemory) {
                return LinesEnd::NoMemory;
            }
            ++lineNumber;
            column = 0;
            continue;
        }
        int n = 0;
        int text = 0;
        TextReader::Status status = reader.ReadPiece(line, n, text);
        if (status != TextReader::Byte) {
            if (status == TextReader::Error)
                end = LinesEnd::ReadFailed;
            break;
        }
        const bool endsLine = line[n - 1] == '\n';
        // The piece as read, before the stages trim it, for the observer.
        char raw[LINE_BUFFER];
        if (observer != nullptr)
            std::memcpy(raw, line, static_cast<std::size_t>(n));
        LineReason reason = LineReason::None;
        GameRecord* record = nullptr;
        const LineOutcome outcome = TakePiece(state.loader, line, n, text, fields, reason, record);
        if (observer != nullptr) {
            TextReader::Status ended = TextReader::Byte;
            LineReport report{};
            report.lineNumber = lineNumber;
            report.firstColumn = column;
            report.continued = !endsLine && !reader.Ended(ended);
            report.raw = raw;
            report.rawLength = n;
            report.outcome = outcome;
            report.reason = reason;
            report.fields = outcome == LineOutcome::Blank || outcome == LineOutcome::Comment
                                ? nullptr
                                : &fields;
            report.record = record;
            observer->OnLine(report);
        }
        if (reason == LineReason::NoMemory) {
            return LinesEnd::NoMemory;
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
        reader.Ended(ended);
        summary.end = end == LinesEnd::ReadFailed
                          ? (reader.shrank() ? ReadEnd::Shrank : ReadEnd::ReadError)
                      : ended == TextReader::CtrlZ ? ReadEnd::CtrlZ
                                                   : ReadEnd::EndOfFile;
        summary.fileSize = fileSize;
        summary.endOffset = reader.Offset();
        summary.endLine = lineNumber;
        summary.error = reader.error();
        observer->OnEnd(summary);
    }
    return end;
}

LoadResult Load(const char* path, LoadObserver* observer)
{
    // The earlier catalogue goes, but its blocks of records are filled again.
    ReleaseTables();
    records.Recycle();
    CatalogueBuilt built;
    OpenFile file(path);
    if (file.fd() < 0) {
        return {LoadFailure::CannotOpen, errno};
    }
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {LoadFailure::NotRegularFile, S_ISDIR(info.st_mode) ? EISDIR : 0};
    }
    if (!ReserveTables()) {
        return {LoadFailure::NoTables, 0};
    }
    const auto size = static_cast<long long>(info.st_size);
    records.Plan(size / LEAST_GAME_BYTES + 1);
    std::unique_ptr<LoadState> state(new (std::nothrow) LoadState(file.fd(), size));
    if (state == nullptr) {
        return {LoadFailure::NoTables, 0};
    }

    WaitPointer pointer;
    switch (ReadLines(*state, observer, size)) {
    case LinesEnd::NoMemory: return {LoadFailure::NoMemory, ENOMEM};
    // A read error leaves the games after it unknown: what was read is not the file,
    // so the load fails rather than show part of it as the whole.
    case LinesEnd::ReadFailed:
        if (state->reader.shrank())
            return {LoadFailure::FileShrank, 0};
        return {LoadFailure::ReadError, state->reader.error()};
    case LinesEnd::Read: break;
    }

    teamTable[teamCount][0] = END_MARKER;
    teamTable[teamCount][1] = '\0';
    SortTeams(0, static_cast<std::int16_t>(teamCount - 1));
    SettleTeams(state->loader);
    records.DropSpares();
    built.Keep();
    return {};
}

}  // namespace

int CompareNames(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

void SwapTeamNames(char* a, char* b)
{
    char temporary[NAME_BYTES];
    std::memcpy(temporary, a, NAME_BYTES);
    std::memcpy(a, b, NAME_BYTES);
    std::memcpy(b, temporary, NAME_BYTES);
}

void SortTeams(std::int16_t first, std::int16_t last)
{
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

const GameRecord* TeamGameOfSeason(std::int16_t team, std::int16_t season)
{
    if (yearIndex == nullptr || team < 0 || team >= teamCount || season < 0 ||
        season >= SEASON_SLOTS)
        return nullptr;
    return teamSeasonGame[team][season];
}

void ResetCatalogue()
{
    ReleaseTables();
    records.Clear();
}

int LoadCatalogueFrom(const char* path, LoadObserver* observer, LoadFailure* failure,
                      int* openError)
{
    const LoadResult result = Load(path, observer);
    if (failure != nullptr)
        *failure = result.why;
    if (openError != nullptr)
        *openError = result.error;
    return result.why == LoadFailure::None ? 1 : 0;
}

namespace {
LoadFailure lastFailure = LoadFailure::None;
int lastError = 0;
}  // namespace

int LoadCatalogue() { return LoadCatalogueFrom("TALVO.DAT", nullptr, &lastFailure, &lastError); }

std::string LoadCatalogueFailure()
{
    if (lastFailure == LoadFailure::None) {
        return "";
    }
    std::string path;
    std::vector<char> directory(256);
    while (::getcwd(directory.data(), directory.size()) == nullptr && errno == ERANGE) {
        directory.resize(directory.size() * 2);
    }
    if (directory[0] == '/') {
        path = directory.data();
        if (path.back() != '/')
            path += '/';
    }
    path += "TALVO.DAT";
    // Control bytes of the path are shown as \xhh, so the line stays one line.
    const std::string shown = escape::Escaped(path, {.backslash = true});
    std::string reason;
    switch (lastFailure) {
    case LoadFailure::NotRegularFile:
        reason = lastError != 0 ? std::strerror(lastError) : "Not a regular file";
        break;
    case LoadFailure::NoTables:
    case LoadFailure::NoMemory: return "cannot load " + shown + ": " + std::strerror(ENOMEM);
    case LoadFailure::FileShrank: reason = "file shrank while being read"; break;
    default: reason = std::strerror(lastError != 0 ? lastError : EIO); break;
    }
    return "cannot read " + shown + ": " + reason;
}
