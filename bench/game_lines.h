// The generated data files of the benchmarks: game lines of seasons 1980 to 1999 in order
// (each season a twentieth of them), 41 bowls and 99 teams ("Team 0" to "Team 98", each
// in every season), a comment every 50 lines; and at the end one game of "Zulu", the
// hundredth team, a team of the last season only.
#pragma once

#include <cstdio>
#include <string>

namespace bench {

constexpr long GAME_LINE_BYTES = 65;  // a game line and its line end

// Writes `lines` game lines and Zulu's game; false when the file could not be written.
inline bool WriteGameLines(const std::string& path, long lines)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    for (long k = 0; k < lines; ++k) {
        if (k % 50 == 0)
            std::fputs("; a comment line between the games\n", out);
        const int season = 1980 + static_cast<int>(k * 20 / lines);
        // Dates in December, so that the season is the year written.
        std::fprintf(out, "%-16s12/%02d/%02d %-16s %2ld %-16s %2ld\n",
                     ("Bowl " + std::to_string(k % 41)).c_str(), static_cast<int>(1 + k % 28),
                     season % 100, ("Team " + std::to_string(k % 99)).c_str(), k % 60,
                     ("Team " + std::to_string((k * 7 + 3) % 99)).c_str(), k % 45);
    }
    std::fprintf(out, "%-16s12/31/99 %-16s %2d %-16s %2d\n", "Bowl 0", "Zulu", 7, "Team 0", 3);
    return std::fclose(out) == 0;
}

}  // namespace bench
