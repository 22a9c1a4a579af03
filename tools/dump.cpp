#include "tools/dump.h"

#include "catalogue/catalogue.h"
#include "tools/load.h"
#include "tools/shown.h"
#include "tools/status.h"

void WriteDump(std::FILE* out)
{
    std::fprintf(out, "bowlCount %d\n", bowlCount);
    for (int b = 0; b < bowlCount; ++b) {
        std::fprintf(out, "bowl %d %s\n", b, Quoted(bowlList[b]->name).c_str());
        for (const GameRecord* g = bowlList[b]->firstGame; g != nullptr; g = g->nextInBowl())
            std::fprintf(out, "  game %ld %s %d %s %d\n", static_cast<long>(g->date()),
                         Quoted(g->team1()).c_str(), g->score1(), Quoted(g->team2()).c_str(),
                         g->score2());
    }
    std::fprintf(out, "seasonCount %d\n", seasonCount);
    for (int s = 0; s < SEASON_SLOTS; ++s) {
        if (yearIndex[s] == nullptr)
            continue;
        std::fprintf(out, "season %d\n", FIRST_SEASON + s);
        for (const GameRecord* g = yearIndex[s]; g != nullptr; g = g->nextInSeason())
            std::fprintf(out, "  game %ld %s %s %d %s %d\n", static_cast<long>(g->date()),
                         Quoted(g->bowl()->name).c_str(), Quoted(g->team1()).c_str(), g->score1(),
                         Quoted(g->team2()).c_str(), g->score2());
    }
    std::fprintf(out, "teamCount %d\n", teamCount);
    for (int t = 0; t < teamCount; ++t)
        std::fprintf(out, "team %d %s\n", t, Quoted(teamTable[t]).c_str());
}

int DumpFile(const char* path, const char* name, std::FILE* out, std::FILE* err)
{
    if (!LoadForCheck(path, name, nullptr, err))
        return CHECK_UNREADABLE;
    WriteDump(out);
    ResetCatalogue();
    return CHECK_CLEAN;
}
