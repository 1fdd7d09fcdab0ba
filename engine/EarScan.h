// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scan under a search by ear: how near some run of a file's lines comes
// to a sung melody (in any of the twelve keys) or to a contour, prepared once
// for a query and then run over every file's code.
//
// A file's code for a search by ear holds several lines, one after another
// with a break between them: as letters (kLineBreakLetter between lines, as
// CMIDIFileReader::ParseEarCode gives them) or as pitch classes 0 to 11
// (kLineBreakClass between lines, as the cache unpacks them). The distance is
// the least number of notes (or steps) replaced, left out or put in that turn
// some run of one line into the query: no run spans two lines, and a code
// with no line near enough gives the query's length.
//
// Every line is scanned once with Myers' bit-vector algorithm: a sung melody
// in all twelve keys side by side, in lanes of 16, 32 or 64 bits as the
// melody's length allows, so that one vector instruction steps every key;
// a contour on the steps between a line's notes as they are read.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CEarScanner {
public:
    // code: the melody's code letters, or with bContour the contour's steps
    // (U, D, R). Characters that are none of these match nothing.
    CEarScanner(std::string_view code, bool bContour);

    // The distance of a file code given as letters, at most Length().
    int DistanceOfLetters(std::string_view fileCode) const;
    // The same for a code given as pitch classes.
    int DistanceOfClasses(std::string_view classes) const;

    // The same when it is at most nMost, else -1: nearer lines are looked
    // for only, and with nMost 0 an exact occurrence only (the melody's
    // intervals, or the contour's steps), which costs a fraction of a scan.
    int DistanceOfLetters(std::string_view fileCode, int nMost) const;
    int DistanceOfClasses(std::string_view classes, int nMost) const;

    // The most nMost for which a file's lines are looked at for exact pieces
    // of the query before any is scanned in full (a fraction of the cost of
    // a full scan); 0 when only an exact occurrence is looked for that way.
    int MostLookedForInPieces() const;

    std::size_t Length() const { return m_strCode.size(); }
    bool IsContour() const { return m_bContour; }

    static constexpr std::size_t kRows = 13;  // a pitch class each, then whatever is none
    static constexpr std::size_t kLanes = 16; // the twelve keys, four left empty
    // Long lines are scanned as eight pieces side by side, their keys packed
    // into vectors of 32 or 16 lanes: the parts of pieces a vector holds.
    static constexpr std::size_t kPackedPieces = 8;
    static constexpr std::size_t kPackedParts32 = 4;
    static constexpr std::size_t kPackedParts16 = 2;
    static constexpr std::size_t kPackedLanes = kPackedPieces * 12; // every key of every piece

private:
    int Distance(std::string_view code, bool bClasses, int nMost) const;
    bool HoldsExactly(std::string_view code, bool bClasses) const;
    bool WorthLookingForExact() const;
    int LineDistance(std::string_view line, bool bClasses, int nBest) const;
    // The distance of a code of classes, fewer than nBest away or nBest,
    // from the stretches around exact pieces of the query; -1 when its
    // lines are to be scanned whole instead.
    int FilteredCodeDistance(std::string_view code, int nBest) const;
    // The same for one line, scanned whole when it comes to that.
    int FilteredLineDistance(std::string_view line, int nBest) const;

    std::string m_strCode;
    bool m_bContour = false;
    // For each of kRows rows (a pitch class, then whatever is none) and each
    // of kLanes lanes (the twelve keys, four left empty): the notes of the
    // melody raised by that many semitones that have the row's class, in
    // lanes of each width the scans take. With a contour, the steps that are
    // up, down and repeat.
    alignas(64) std::uint64_t m_eq64[kRows][kLanes]{};
    alignas(64) std::uint32_t m_eq32[kRows][kLanes]{};
    alignas(32) std::uint16_t m_eq16[kRows][kLanes]{};
    // m_eq16 for the eight pieces of a long line (kPackedPieces times the
    // twelve keys), packed into vectors of 32 lanes and of 16: for each
    // vector, each part it holds (a piece's keys), each row.
    alignas(64) std::uint16_t m_eqPacked32[kPackedLanes / 32][kPackedParts32][kRows][32]{};
    alignas(64) std::uint16_t m_eqPacked16[kPackedLanes / 16][kPackedParts16][kRows][16]{};
    std::array<std::uint64_t, 3> m_eqSteps{};
    // What an exact occurrence has: the melody's intervals (0 to 11 up from
    // each note to the next), or the contour's steps (0 up, 1 down, 2
    // repeat); none when the query holds a character that matches nothing.
    std::string m_strPattern;
    bool m_bExactPossible = false;
    // How often files were looked at for an exact occurrence first, and
    // found to hold one (shared by the threads a search matches on).
    static constexpr std::uint64_t kExactTrial = 64;
    mutable std::atomic<std::uint64_t> m_nExactTries{0};
    mutable std::atomic<std::uint64_t> m_nExactFound{0};
    mutable std::atomic<std::uint64_t> m_nExactSkipped{0};
};
