// Fuzzes the data-file reader: each input is written as TALVO.DAT in a private
// directory and loaded; after every load the catalogue must keep every promise its
// users rely on, and it and the report of every piece must be what the plain
// reference loader of the tests makes of the same bytes (read once whole, once in
// small reads), else the fuzzer aborts.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_reader.h"
#include "tests/catalogue/reference_loader.h"

namespace {

std::filesystem::path workDir;
std::size_t readChunk = 0;

ssize_t ChunkedRead(int fd, void* buffer, std::size_t size)
{
    return ::read(fd, buffer, size < readChunk ? size : readChunk);
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "catalogue invariant broken: %s\n", what.c_str());
    std::abort();
}

class Recorder : public LoadObserver {
public:
    void OnLine(const LineReport& report) override
    {
        ++lines;
        if (report.rawLength < 1 || report.rawLength > LINE_BYTES)
            Fail("piece length out of range");
        if (report.lineNumber < previousLine)
            Fail("line numbers went backwards");
        previousLine = report.lineNumber;
        if (report.outcome == LineOutcome::Accepted) {
            if (report.record == nullptr || report.fields == nullptr)
                Fail("accepted line without record");
            const GameRecord* g = report.record;
            const LineFields& f = *report.fields;
            if (std::strcmp(g->team1(), f.team1) != 0 || std::strcmp(g->team2(), f.team2) != 0 ||
                std::strcmp(g->bowl()->name, f.bowl) != 0 || g->score1() != f.score1 ||
                g->score2() != f.score2)
                Fail("record differs from its line");
            if (f.score1 < -9 || f.score1 > 99 || f.score2 < -9 || f.score2 > 99)
                Fail("score out of range");
            records.push_back(g);
        } else if (report.record != nullptr) {
            Fail("record for a line that was not accepted");
        }
        if (report.outcome != LineOutcome::Blank && report.outcome != LineOutcome::Comment &&
            report.outcome != LineOutcome::Skipped)
            ++passedStageOne;
    }
    void OnEnd(const ReadSummary& s) override
    {
        ended = true;
        if (s.endOffset > s.fileSize)
            Fail("read past the file's size");
    }
    std::vector<const GameRecord*> records;
    long lines = 0;
    long previousLine = 0;
    long passedStageOne = 0;
    bool ended = false;
};

void Cleanup()
{
    std::error_code ignored;
    std::filesystem::remove_all(workDir, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A folder of its own under TMPDIR (the test command's run folder), gone at exit.
    std::string pattern = (std::filesystem::temp_directory_path() / "talvo-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    workDir = pattern;
    std::filesystem::current_path(workDir);
    std::atexit(Cleanup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* out = std::fopen("TALVO.DAT", "wb");
    if (out == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, out) != size)
        std::abort();
    std::fclose(out);

    Recorder recorder;
    if (LoadCatalogueFrom("TALVO.DAT", &recorder) != 1)
        Fail("a readable file did not load");
    if (!recorder.ended)
        Fail("no end reported");
    std::string problem = VerifyCatalogue(&recorder.records);
    if (!problem.empty())
        Fail(problem);
    if (seasonCount > recorder.passedStageOne)
        Fail("more season runs than lines that passed stage one");
    if (recorder.records.empty() && (bowlCount != 0 || teamCount != 0))
        Fail("names without games");
    for (int s = 0; s < SEASON_SLOTS; ++s)
        if (yearIndex[s] != nullptr && seasonCount == 0)
            Fail("a season without a run");

    // The viewer's own entry point builds the same catalogue.
    std::size_t games = recorder.records.size();
    std::int16_t bowls = bowlCount, teams = teamCount, seasons = seasonCount;
    if (LoadCatalogue() != 1)
        Fail("LoadCatalogue failed where the path load did not");
    std::size_t again = 0;
    for (int b = 0; b < bowlCount; ++b)
        for (const GameRecord* g = bowlList[b]->firstGame; g != nullptr; g = g->nextInBowl())
            ++again;
    if (again != games || bowls != bowlCount || teams != teamCount || seasons != seasonCount)
        Fail("LoadCatalogue built another catalogue");

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string reference = talvo_test::ReferenceDump(bytes);
    // Read whole, and in small reads of a size that varies with the input.
    for (std::size_t chunk : {std::size_t{0}, 1 + size * 31 % 97}) {
        readChunk = chunk;
        catalogueRead = chunk != 0 ? ChunkedRead : nullptr;
        std::string loaded = talvo_test::LoadAndDump("TALVO.DAT");
        catalogueRead = nullptr;
        if (loaded != reference) {
            std::size_t at = 0;
            while (at < loaded.size() && at < reference.size() && loaded[at] == reference[at])
                ++at;
            std::size_t from =
                loaded.rfind('\n', at) == std::string::npos ? 0 : loaded.rfind('\n', at) + 1;
            Fail("the catalogue differs from the reference loader's (reads of " +
                 std::to_string(chunk) + " bytes) at:\n  loaded:    " +
                 loaded.substr(from, loaded.find('\n', from) - from) +
                 "\n  reference: " + reference.substr(from, reference.find('\n', from) - from));
        }
    }
    ResetCatalogue();
    return 0;
}
