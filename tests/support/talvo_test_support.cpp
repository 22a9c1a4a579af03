#include "talvo_test_support.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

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
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Place(std::string& line, std::size_t col, const std::string& text)
{
    if (line.size() < col + text.size())
        line.resize(col + text.size(), ' ');
    line.replace(col, text.size(), text);
}

namespace {

std::string RightAligned2(const std::string& score)
{
    return std::string(2 - std::min<std::size_t>(2, score.size()), ' ') + score;
}

}  // namespace

std::string Game(const std::string& bowl, const std::string& date, const std::string& team1,
                 const std::string& score1, const std::string& team2, const std::string& score2)
{
    std::string line;
    Place(line, 0, bowl);
    Place(line, 16, date);
    Place(line, 25, team1);
    Place(line, 42, RightAligned2(score1));
    Place(line, 45, team2);
    if (!score2.empty())
        Place(line, 62, RightAligned2(score2));
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

std::string Game(const std::string& bowl, const std::string& date, const std::string& team1,
                 int score1, const std::string& team2, int score2)
{
    return Game(bowl, date, team1, std::to_string(score1), team2, std::to_string(score2));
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
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return '"' + out + '"';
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
