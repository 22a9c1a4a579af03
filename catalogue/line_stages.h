// The two stages of a line, on the loader's aligned buffer: what a piece of TALVO.DAT
// yields (bowl name, date and season year; then teams and scores). Inline, since the
// loader runs them on every line; ReadStageOne and ReadStageTwo (catalogue_reader.h,
// line_stages.cpp) are the same stages on any buffer. Internal to the catalogue.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

#include "catalogue/catalogue_reader.h"
#include "catalogue/name_index.h"
#include "catalogue/season.h"

namespace catalogue_detail {

// The bytes that trimming removes from a line's end.
inline bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n'; }

constexpr int STAGE_NAME_BYTES = 20;

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

#if defined(__SSE2__)
// The first n of the 16 bytes, blanks at their end removed, into name, zero after them;
// gives them as one value.
inline __m128i StoreTrimmed(__m128i bytes, int n, char (&name)[STAGE_NAME_BYTES])
{
    // The last byte that is not a blank, found among the 16 at once.
    const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    const unsigned kept = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & ((1u << n) - 1);
    n = kept == 0 ? 0 : 32 - __builtin_clz(kept);
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i keep = _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(n)));
    const __m128i text = _mm_and_si128(bytes, keep);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(name), text);
    std::memset(name + WIDTH_TEAM, 0, STAGE_NAME_BYTES - WIDTH_TEAM);
    return text;
}
#endif

// Copies columns [Col, Col + 16) of a trimmed line of the given length, whose bytes
// past its end are zero, ends the text there and trims it. The line is 16-byte
// aligned: the columns are taken from the two aligned blocks of 16 that hold them.
template <int Col>
inline void TakeName(const char* line, int length, char (&name)[STAGE_NAME_BYTES])
{
    static_assert(WIDTH_BOWL == WIDTH_TEAM && WIDTH_TEAM == 16);
    int n = std::clamp(length - Col, 0, static_cast<int>(WIDTH_TEAM));
#if defined(__SSE2__)
    const auto* blocks = reinterpret_cast<const __m128i*>(line);
    __m128i bytes = _mm_load_si128(blocks + Col / 16);
    if constexpr (Col % 16 != 0) {
        bytes = _mm_or_si128(_mm_srli_si128(bytes, Col % 16),
                             _mm_slli_si128(_mm_load_si128(blocks + Col / 16 + 1), 16 - Col % 16));
    }
    StoreTrimmed(bytes, n, name);
#else
    std::memcpy(name, line + Col, WIDTH_TEAM);
    std::memset(name + WIDTH_TEAM, 0, STAGE_NAME_BYTES - WIDTH_TEAM);
    while (n > 0 && IsTrimmed(name[n - 1])) {
        name[--n] = '\0';
    }
#endif
}

// The usual form of the date, two digits each, read as the number rule reads it; false
// for any other form.
inline bool QuickDate(const char* date, LineFields& f)
{
    if (!(IsDigit(date[0]) && IsDigit(date[1]) && date[2] == '/' && IsDigit(date[3]) &&
          IsDigit(date[4]) && date[5] == '/' && IsDigit(date[6]) && IsDigit(date[7])))
        return false;
    f.month = (date[0] - '0') * 10 + (date[1] - '0');
    f.day = (date[3] - '0') * 10 + (date[4] - '0');
    f.year = (date[6] - '0') * 10 + (date[7] - '0');
    return true;
}

// Every field empty, in a few wide stores (a plain memset of this size becomes a slow
// string instruction).
inline void ZeroFields(LineFields& f)
{
#if defined(__SSE2__)
    static_assert(sizeof(LineFields) >= 64 && sizeof(LineFields) <= 96);
    auto* bytes = reinterpret_cast<char*>(&f);
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t k = 0; k + 16 <= sizeof(LineFields); k += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + k), zero);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + sizeof(LineFields) - 16), zero);
#else
    std::memset(&f, 0, sizeof f);
#endif
}

// The forms of a score field of nearly every line ("17", " 7", "7" before a non-digit),
// read as the number rule reads them; false for any other form.
inline bool QuickScore(const char* field, int& value)
{
    if (IsDigit(field[0])) {
        value = IsDigit(field[1]) ? (field[0] - '0') * 10 + (field[1] - '0') : field[0] - '0';
        return true;
    }
    if (field[0] == ' ' && IsDigit(field[1])) {
        value = field[1] - '0';
        return true;
    }
    return false;
}

// The number rule over a two-column score field, its usual forms read at once.
inline bool ReadScore(const char* field, int& value)
{
    if (QuickScore(field, value))
        return true;
    int pos = 0;
    return ReadNumber(field, WIDTH_SCORE, pos, value);
}

// Stage one on the n bytes of a piece in line (16-byte aligned, 80 bytes), whose later
// bytes are zero and whose first zero byte is at text (n when none): the line ends
// there (the bytes after it are zeroed), then is trimmed; length is its length then.
inline LineOutcome StageOne(char* line, int n, int text, int& length, LineFields& f,
                            LineReason& reason)
{
    reason = LineReason::None;
    ZeroFields(f);
    length = text;
    if (text < n) {
        std::memset(line + text, 0, static_cast<std::size_t>(n - text));
    }
    while (length > 0 && IsTrimmed(line[length - 1])) {
        line[--length] = '\0';
    }
    if (length == 0) {
        return LineOutcome::Blank;
    }
    if (line[0] == ';') {
        return LineOutcome::Comment;
    }
    TakeName<COL_BOWL>(line, length, f.bowl);

    const char* date = line + COL_DATE;
    int pos = 0;
    int* parts[3] = {&f.month, &f.day, &f.year};
    if (QuickDate(date, f))
        parts[0] = nullptr;
    for (int k = 0; k < 3 && parts[0] != nullptr; ++k) {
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

// Stage two on a line that passed stage one, of the length it gave.
inline LineOutcome StageTwo(const char* line, int length, LineFields& f, LineReason& reason)
{
    reason = LineReason::None;
    TakeName<COL_TEAM1>(line, length, f.team1);

    if (line[COL_SCORE1] == ' ' && line[COL_SCORE1 + 1] == ' ') {
        f.score1 = 0;
    } else {
        if (!ReadScore(line + COL_SCORE1, f.score1)) {
            reason = line[COL_SCORE1] == '\0' ? LineReason::FirstScoreMissing
                                              : LineReason::FirstScoreBad;
            return LineOutcome::Rejected;
        }
    }

    TakeName<COL_TEAM2>(line, length, f.team2);

    if (line[COL_SCORE2] == '\0') {
        f.score2 = 0;
    } else {
        if (!ReadScore(line + COL_SCORE2, f.score2)) {
            reason = LineReason::SecondScoreBad;
            return LineOutcome::Rejected;
        }
    }
    return LineOutcome::Accepted;
}

// Both stages at once on a plain line (TextReader::PlainLine) of `length` bytes at p,
// when it has the form of nearly every line: it is no comment, reaches column 63 with a
// byte that is not blank (so that trimming leaves every field whole), and its date and
// scores have the forms that StageOne and ReadScore read at once, its season within the
// catalogue's. Then it fills every field as the two stages would and returns true;
// otherwise false, and the line goes the ordinary way. keys are the names' keys, the
// bowl's and the teams'.
inline bool StagePlain(const unsigned char* p, int length, LineFields& f, NameKey (&keys)[3])
{
    const auto* line = reinterpret_cast<const char*>(p);
    if (length < COL_SCORE2 + 2 || line[0] == ';' || IsTrimmed(line[COL_SCORE2 + 1]))
        return false;
    const char* date = line + COL_DATE;
    if (!QuickDate(date, f))
        return false;
    f.season = SeasonOf(f.month, f.year);
    if (f.season < FIRST_SEASON || f.season >= FIRST_SEASON + SEASON_SLOTS)
        return false;
    // The scores in their usual forms; the first also as two blanks.
    const char* first = line + COL_SCORE1;
    if (first[0] == ' ' && first[1] == ' ')
        f.score1 = 0;
    else if (!QuickScore(first, f.score1))
        return false;
    if (!QuickScore(line + COL_SCORE2, f.score2))
        return false;
    // Each name: its 16 columns, blanks at the end removed, zero after it.
    const auto name = [line](int col, char(&out)[STAGE_NAME_BYTES], NameKey& key) {
#if defined(__SSE2__)
        const __m128i text = StoreTrimmed(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + col)), WIDTH_TEAM, out);
        key.a = static_cast<std::uint64_t>(_mm_cvtsi128_si64(text));
        key.b = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(text, text)));
#else
        std::memcpy(out, line + col, WIDTH_TEAM);
        std::memset(out + WIDTH_TEAM, 0, STAGE_NAME_BYTES - WIDTH_TEAM);
        int n = WIDTH_TEAM;
        while (n > 0 && IsTrimmed(out[n - 1]))
            out[--n] = '\0';
        key = KeyOf(out);
#endif
    };
    name(COL_BOWL, f.bowl, keys[0]);
    name(COL_TEAM1, f.team1, keys[1]);
    name(COL_TEAM2, f.team2, keys[2]);
    return true;
}

}  // namespace catalogue_detail
