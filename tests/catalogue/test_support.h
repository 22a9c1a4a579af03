// Helpers of the catalogue and checker tests: a fresh temporary directory, data files
// written into it, game lines in their fixed columns.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue.h"
#include "catalogue_reader.h"

namespace talvo_test {

// A fresh directory, removed with everything in it at the end; the process's current
// directory is moved there for the directory's lifetime.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "talvo-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
            return;
        }
        path_ = buffer.data();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts text into line from column col on, growing the line with spaces as needed.
inline void Place(std::string& line, std::size_t col, const std::string& text) {
    if (line.size() < col + text.size()) line.resize(col + text.size(), ' ');
    line.replace(col, text.size(), text);
}

// A game line in its columns, scores right-aligned in two columns; empty score texts
// leave their columns blank. Ends without a line feed.
inline std::string Game(const std::string& bowl, const std::string& date, const std::string& team1,
                        const std::string& score1, const std::string& team2,
                        const std::string& score2) {
    std::string line;
    Place(line, 0, bowl);
    Place(line, 16, date);
    Place(line, 25, team1);
    Place(line, 42, std::string(2 - std::min<std::size_t>(2, score1.size()), ' ') + score1);
    Place(line, 45, team2);
    if (!score2.empty()) Place(line, 62, std::string(2 - std::min<std::size_t>(2, score2.size()), ' ') + score2);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// Lines joined with line feeds, the last one ended too.
inline std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// Writes TALVO.DAT into the current directory and loads it.
inline int LoadText(const std::string& bytes) {
    WriteBytes("TALVO.DAT", bytes);
    return LoadCatalogue();
}

// The accepted records, in file order, as the loader reports them.
class RecordOrder : public LoadObserver {
public:
    void OnLine(const LineReport& report) override {
        if (report.record != nullptr) records.push_back(report.record);
        reports.push_back({report.lineNumber, report.firstColumn, report.outcome, report.reason});
    }
    void OnEnd(const ReadSummary& s) override { summary = s; }

    struct Seen {
        long lineNumber;
        int firstColumn;
        LineOutcome outcome;
        LineReason reason;
    };
    std::vector<const GameRecord*> records;
    std::vector<Seen> reports;
    ReadSummary summary{};
};

inline std::vector<std::string> BowlNames() {
    std::vector<std::string> names;
    for (int b = 0; b < bowlCount; ++b) names.emplace_back(bowlList[b]->name);
    return names;
}

inline std::vector<std::string> TeamNames() {
    std::vector<std::string> names;
    for (int t = 0; t < teamCount; ++t) names.emplace_back(teamTable[t]);
    return names;
}

inline std::vector<std::int32_t> SeasonDates(int season) {
    std::vector<std::int32_t> dates;
    for (const GameRecord* g = yearIndex[season - FIRST_SEASON]; g != nullptr; g = g->nextInSeason)
        dates.push_back(g->date);
    return dates;
}

inline std::vector<std::string> BowlTeams(int slot) {
    std::vector<std::string> teams;
    for (const GameRecord* g = bowlList[slot]->firstGame; g != nullptr; g = g->nextInBowl)
        teams.emplace_back(g->team1);
    return teams;
}

// Everything the catalogue holds, as one text, to compare two loads.
inline std::string Snapshot() {
    std::string out = "bowls " + std::to_string(bowlCount) + " seasons " + std::to_string(seasonCount) +
                      " teams " + std::to_string(teamCount) + "\n";
    auto game = [&out](const GameRecord* g) {
        out += "  " + std::string(g->bowl->name) + "|" + std::to_string(g->date) + "|" + g->team1 + "|" +
               std::to_string(g->score1) + "|" + g->team2 + "|" + std::to_string(g->score2) + "\n";
    };
    for (int b = 0; b < bowlCount; ++b) {
        out += std::string("bowl ") + bowlList[b]->name + "\n";
        for (const GameRecord* g = bowlList[b]->firstGame; g != nullptr; g = g->nextInBowl) game(g);
    }
    for (int s = 0; s < SEASON_SLOTS; ++s) {
        out += "season " + std::to_string(s) + "\n";
        for (const GameRecord* g = yearIndex[s]; g != nullptr; g = g->nextInSeason) game(g);
    }
    for (int t = 0; t < teamCount; ++t) out += std::string("team ") + teamTable[t] + "\n";
    return out;
}

}  // namespace talvo_test
