// The reader of TALVO.DAT's pieces: the file's bytes as text mode gives them, in pieces
// of at most one line, with the SSE2 path of the common line inline, since the loader
// takes every piece through it. Internal to the catalogue.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "catalogue/catalogue_reader.h"

namespace catalogue_detail {

// Carriage return + line feed is one line feed, and Ctrl-Z ends the file. The file is
// read in large blocks through catalogueRead, and never beyond the size it had when it
// was opened, so that a file that keeps growing is read once. A piece without a carriage
// return or Ctrl-Z in it (nearly every line) is taken from the block in one step; any
// other goes byte by byte.
class TextReader {
public:
    TextReader(int fd, long long size) : fd_(fd), left_(size), buffer_(Block()) {}

    enum Status { Byte, End, CtrlZ, Error };

    // Reads one piece of at most LINE_BYTES bytes up to and including a line feed into
    // the LINE_BUFFER bytes of line, zero after the piece. Returns Byte when a piece was read
    // (length n, text the bytes before its first zero byte), otherwise why reading ended; a piece
    // that a failing read had begun is dropped.
    Status ReadPiece(char* line, int& n, int& text);

    // The next piece when it is a plain line: the whole of a line of 64 to 78 bytes
    // before its line feed (or carriage return and line feed), none of them a carriage
    // return, a Ctrl-Z or a zero byte. Gives where its bytes stand in the block, their
    // number and the bytes of the file the piece takes; Skip(raw) then takes it. False
    // when the next piece is another one, or reading has ended.
    bool PlainLine(const unsigned char*& bytes, int& length, int& raw);
    void Skip(int raw)
    {
        pos_ += static_cast<std::size_t>(raw);
        offset_ += raw;
    }

    // Whether reading has ended, and why.
    bool Ended(Status& why) const
    {
        why = ended_;
        return ended_ != Byte;
    }
    long long Offset() const { return offset_; }
    int error() const { return error_; }
    // Whether the file ended before the size it had when it was opened.
    bool shrank() const { return shrank_; }

private:
    static constexpr std::size_t SCAN = LINE_BYTES + 1;  // bytes a quick piece looks at
    // A read of a mebibyte: few enough reads that handing each to another thread (the Qt
    // driver's WinReadWhileBusy) costs little against the load.
    static constexpr std::size_t BLOCK = 1 << 20;
    // The block the file is read into: one for the process, kept from load to load (one
    // load runs at a time), so that a load does not fault in a fresh mebibyte each time.
    static unsigned char* Block();

    Status SlowPiece(char* line, int& n);
    bool QuickPiece(char* line, int& n, int& text);
    void TopUp();
    void Fill();
    Status Raw(int& c);
    Status Next(int& c);

    int fd_;
    long long left_;  // bytes of the file's size at open not read yet
    unsigned char* buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool eof_ = false;
    bool failed_ = false;  // a read failed; error_ says why, or shrank_
    bool shrank_ = false;  // a read found the end before the size at open
    int held_ = -1;
    Status ended_ = Byte;
    long long offset_ = 0;  // bytes of the file consumed (a Ctrl-Z's own offset once met)
    int error_ = 0;
};

// Where a byte occurs among the SCAN bytes a quick piece looks at.
namespace reader_marks {

// Bit k set where byte k of the SCAN bytes at p is the byte c.
struct Marks {
    std::uint64_t low;   // bytes 0 to 63
    std::uint32_t high;  // bytes 64 to 79
};

inline Marks Find(const unsigned char* p, unsigned char c)
{
    Marks m{0, 0};
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
    auto mask = [&](int k) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        return static_cast<std::uint64_t>(
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))));
    };
    m.low = mask(0) | mask(1) << 16 | mask(2) << 32 | mask(3) << 48;
    m.high = static_cast<std::uint32_t>(mask(4));
#else
    for (int k = 0; k < 64; ++k)
        m.low |= static_cast<std::uint64_t>(p[k] == c) << k;
    for (int k = 64; k < 80; ++k)
        m.high |= static_cast<std::uint32_t>(p[k] == c) << (k - 64);
#endif
    return m;
}

// Whether any mark lies among bytes 0 to count - 1.
inline bool AnyBelow(const Marks& m, int count)
{
    if (count <= 64) {
        return count > 0 && (m.low & (~std::uint64_t{0} >> (64 - count))) != 0;
    }
    return m.low != 0 || (m.high & ((std::uint32_t{1} << (count - 64)) - 1)) != 0;
}

// The first out bytes of p into the 80-byte line, zero after them.
inline void CopyPiece(char* line, const unsigned char* p, int out)
{
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(static_cast<char>(out));
    for (int k = 0; k < 5; ++k) {
        const __m128i index =
            _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                         _mm_set1_epi8(static_cast<char>(16 * k)));
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + 16 * k),
                         _mm_and_si128(bytes, _mm_cmplt_epi8(index, limit)));
    }
#else
    std::memcpy(line, p, static_cast<std::size_t>(out));
#endif
}

}  // namespace reader_marks

inline TextReader::Status TextReader::ReadPiece(char* line, int& n, int& text)
{
    n = 0;
    if (held_ < 0 && ended_ == Byte) {
        if (len_ - pos_ < SCAN) {
            TopUp();
        }
        if (len_ - pos_ >= SCAN && QuickPiece(line, n, text)) {
            return Byte;
        }
    }
    std::memset(line, 0, LINE_BUFFER);
    Status s = SlowPiece(line, n);
    const void* zero = std::memchr(line, '\0', static_cast<std::size_t>(n));
    text = zero != nullptr ? static_cast<int>(static_cast<const char*>(zero) - line) : n;
    return s;
}

inline bool TextReader::PlainLine(const unsigned char*& bytes, int& length, int& raw)
{
    if (held_ >= 0 || ended_ != Byte)
        return false;
    if (len_ - pos_ < SCAN) {
        TopUp();
        if (len_ - pos_ < SCAN)
            return false;
    }
    const unsigned char* p = buffer_ + pos_;
    int first = 0;      // the line feed
    unsigned tail = 0;  // the bytes that need care among bytes 64 to 79
#if defined(__SSE2__)
    // No line feed and no byte that needs care among bytes 0 to 63; the line feed among
    // bytes 64 to 79.
    const __m128i lf = _mm_set1_epi8('\n');
    const auto care = [](__m128i v) {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                         _mm_cmpeq_epi8(v, _mm_set1_epi8(0x1A))),
                            _mm_cmpeq_epi8(v, _mm_setzero_si128()));
    };
    __m128i head = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        head = _mm_or_si128(head, _mm_or_si128(_mm_cmpeq_epi8(v, lf), care(v)));
    }
    if (_mm_movemask_epi8(head) != 0)
        return false;
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 64));
    const auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(last, lf)));
    if (feeds == 0)
        return false;
    first = 64 + __builtin_ctz(feeds);
    tail = static_cast<unsigned>(_mm_movemask_epi8(care(last)));
#else
    for (int k = 0; k < 64; ++k)
        if (p[k] == '\n' || p[k] == '\r' || p[k] == 0x1A || p[k] == 0)
            return false;
    first = 64;
    while (first < static_cast<int>(SCAN) && p[first] != '\n')
        ++first;
    if (first == static_cast<int>(SCAN))
        return false;
    for (int k = 64; k < first; ++k)
        if (p[k] == '\r' || p[k] == 0x1A || p[k] == 0)
            tail |= 1u << (k - 64);
#endif
    const bool crlf = p[first - 1] == '\r';
    const int end = crlf ? first - 1 : first;
    if (end < 64 || end > LINE_BYTES - 1 || (tail & ((1u << (end - 64)) - 1)) != 0)
        return false;
    bytes = p;
    length = end;
    raw = first + 1;
    return true;
}

// The next piece straight from the block, when its bytes need no care: no carriage
// return except one right before the line feed, no Ctrl-Z. Needs SCAN bytes in the
// block; false leaves everything as it was.
inline bool TextReader::QuickPiece(char* line, int& n, int& text)
{
    const unsigned char* p = buffer_ + pos_;
    using namespace reader_marks;
    const Marks lf = Find(p, '\n');
    const int first = lf.low != 0    ? __builtin_ctzll(lf.low)
                      : lf.high != 0 ? 64 + __builtin_ctz(lf.high)
                                     : static_cast<int>(SCAN);
    Marks special = Find(p, '\r');
    const Marks ctrlZ = Find(p, 0x1A);
    special.low |= ctrlZ.low;
    special.high |= ctrlZ.high;
    const Marks zero = Find(p, 0);
    const int firstZero = zero.low != 0    ? __builtin_ctzll(zero.low)
                          : zero.high != 0 ? 64 + __builtin_ctz(zero.high)
                                           : static_cast<int>(SCAN);
    int out = 0;  // bytes of the piece
    int raw = 0;  // bytes of the file it takes
    bool crlf = false;
    if (first < static_cast<int>(SCAN) && first >= 1 && p[first - 1] == '\r') {
        if (AnyBelow(special, first - 1))
            return false;
        out = first;
        raw = first + 1;
        crlf = true;
    } else if (first < LINE_BYTES) {
        if (AnyBelow(special, first))
            return false;
        out = raw = first + 1;
    } else {
        if (AnyBelow(special, LINE_BYTES))
            return false;
        out = raw = LINE_BYTES;
    }
    CopyPiece(line, p, out);
    if (crlf)
        line[out - 1] = '\n';
    pos_ += static_cast<std::size_t>(raw);
    offset_ += raw;
    n = out;
    text = std::min(out, firstZero);
    return true;
}

}  // namespace catalogue_detail
