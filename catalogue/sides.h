// A game's two sides as the viewer shows them, winner first, for the views and for the
// checker's export, which shows the games as the viewer does.
#pragma once

#include "catalogue/catalogue.h"

#include <cstdint>

struct Sides {
    const char* leadTeam;
    std::int16_t leadScore;
    const char* otherTeam;
    std::int16_t otherScore;
};

// The second side leads only when its score is higher, compared as unsigned 16-bit
// values. Ties and unscored games keep the file's order.
inline Sides WinnerFirst(const char* team1, std::int16_t score1, const char* team2,
                         std::int16_t score2)
{
    if (static_cast<std::uint16_t>(score1) < static_cast<std::uint16_t>(score2))
        return {team2, score2, team1, score1};
    return {team1, score1, team2, score2};
}

inline Sides WinnerFirst(const GameRecord& game)
{
    return WinnerFirst(game.team1(), game.score1(), game.team2(), game.score2());
}

// Both scores 0: a game without a result, shown with "vs" instead of its scores.
inline bool Unscored(const GameRecord& game) { return game.score1() == 0 && game.score2() == 0; }
