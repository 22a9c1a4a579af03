// Helpers shared by the test programs. None of them uses the test framework: what cannot
// be done is thrown as std::runtime_error, which a test reports as its failure.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talvo_test {

// A fresh directory under the system's temporary directory, named PREFIX-XXXXXX and
// removed with everything in it at the end. With Cwd::Enter the process's current
// directory is moved there for the directory's lifetime, and back at the end.
class TempDir {
public:
    enum class Cwd { Enter, Keep };

    explicit TempDir(const std::string& prefix = "talvo-test", Cwd cwd = Cwd::Enter);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
    bool entered_ = false;
};

// Writes the bytes as the whole file; throws when they could not all be written.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// The file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);

// Puts text into line from column col on, growing the line with spaces as needed.
void Place(std::string& line, std::size_t col, std::string_view text);

// A game line in its columns: bowl 0-15, date 16-23, first team 25-40, its score
// right-aligned in 42-43, second team 45-60, its score in 62-63. Empty score texts leave
// their columns blank. Ends without a line feed and without trailing blanks.
std::string Game(const std::string& bowl, const std::string& date, const std::string& team1,
                 const std::string& score1, const std::string& team2, const std::string& score2);
// The same with the scores as numbers.
std::string Game(const std::string& bowl, const std::string& date, const std::string& team1,
                 int score1, const std::string& team2, int score2);

// Lines joined with line feeds, the last one ended too.
std::string Lines(const std::vector<std::string>& lines);

// The text in double quotes, with the bytes outside printable ASCII, the backslash and
// the double quote written as \xHH.
std::string Printable(const std::string& text);

// Whether a pick-region text is a season year of the catalogue: "%4d" (team view) or
// "%4d:" (bowl view), 1980 to 1999.
bool IsYearText(const std::string& text);

}  // namespace talvo_test
