#include "tests/support/talvo_test_support.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "escape/escape.h"

namespace talvo_test {

TempDir::TempDir(const std::string& prefix, Cwd cwd)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary directory " + pattern);
    path_ = pattern;
    if (cwd == Cwd::Enter) {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
        entered_ = true;
    }
}

TempDir::~TempDir()
{
    std::error_code ignored;
    if (entered_)
        std::filesystem::current_path(previous_, ignored);
    // A test may have taken the directory's rights away; it is removed all the same.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return std::move(all).str();
}

void Place(std::string& line, std::size_t col, std::string_view text)
{
    if (line.size() < col + text.size())
        line.resize(col + text.size(), ' ');
    line.replace(col, text.size(), text);
}

namespace {

// A score text right-aligned in the two columns from col on: blanks first, then the text.
void PlaceScore(std::string& line, std::size_t col, std::string_view score)
{
    std::size_t pad = 2 - std::min<std::size_t>(2, score.size());
    Place(line, col, std::string_view("  ", pad));
    Place(line, col + pad, score);
}

std::string GameColumns(std::string_view bowl, std::string_view date, std::string_view team1,
                        std::string_view score1, std::string_view team2, std::string_view score2)
{
    std::string line;
    line.reserve(80);
    Place(line, 0, bowl);
    Place(line, 16, date);
    Place(line, 25, team1);
    PlaceScore(line, 42, score1);
    Place(line, 45, team2);
    if (!score2.empty())
        PlaceScore(line, 62, score2);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

}  // namespace

std::string Game(const std::string& bowl, const std::string& date, const std::string& team1,
                 const std::string& score1, const std::string& team2, const std::string& score2)
{
    return GameColumns(bowl, date, team1, score1, team2, score2);
}

std::string Game(const std::string& bowl, const std::string& date, const std::string& team1,
                 int score1, const std::string& team2, int score2)
{
    char text1[16];
    char text2[16];
    std::snprintf(text1, sizeof text1, "%d", score1);
    std::snprintf(text2, sizeof text2, "%d", score2);
    return GameColumns(bowl, date, team1, text1, team2, text2);
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    return text;
}

std::string Printable(const std::string& text)
{
    return '"' +
           escape::Escaped(text,
                           {.nonAscii = true, .backslash = true, .quote = true, .upper = true}) +
           '"';
}

bool IsYearText(const std::string& text)
{
    if (text.size() != 4 && !(text.size() == 5 && text[4] == ':'))
        return false;
    int year = 0;
    for (int i = 0; i < 4; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        year = year * 10 + (text[i] - '0');
    }
    return year >= 1980 && year <= 1999;
}

}  // namespace talvo_test
