// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputWriter.h"

#include "MelodyPosition.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

// The length of the well-formed UTF-8 sequence at text[i] and its code point;
// 0 when the bytes there are not one.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i, char32_t& cp)
{
    // Read as unsigned, because a plain char may be signed and a byte such as 0xE9 would then be
    // negative in the range tests.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t n = 0;
    char32_t min = 0;
    // 0xC0 and 0xC1 could start only overlong forms, and 0x80 to 0xBF are continuation bytes. They
    // match no branch and give 0.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1Fu;
        // The smallest code point that needs this many bytes, used below to refuse overlong forms.
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0Fu;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused here, which also keeps the loop below
    // within the text.
    if (i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u)
            return 0;
        // Each continuation byte adds six bits: for C3 A9, cp starts as 3 and becomes (3 << 6) |
        // 0x29 = 0xE9.
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // Cases the lead byte does not rule out: E0 80 80 decodes to 0, below its minimum of 0x800, ED
    // A0 80 to the surrogate 0xD800, and F4 90 80 80 to 0x110000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool IsControl(char32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Writes three digits even for small values, so a digit that follows in the text is not read as
// part of the escape: 0x7F gives \177.
void AppendOctal(std::string& out, unsigned char c)
{
    out += '\\';
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

std::string Base64(std::string_view bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes fill n + 1 digits and the rest is padding: the single byte 0x4D gives the
        // indices 19 and 16, hence "TQ==".
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 0x3Fu] : '=';
    }
    return out;
}

// True when text is well-formed UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF).
bool IsWellFormedUtf8(std::string_view text)
{
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceAt(text, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

} // namespace

namespace {

// Appends text with C escapes: control characters, bytes that are not UTF-8
// and, when bQuoted, the backslash and the double quote; a line break is kept
// when bKeepLineBreaks.
void AppendEscaped(std::string& out, std::string_view text, bool bQuoted, bool bKeepLineBreaks)
{
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceAt(text, i, cp);
        // Just one byte is escaped and skipped, so a valid character right after a bad byte is
        // still recognised.
        if (n == 0) {
            AppendOctal(out, static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        switch (cp) {
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += bKeepLineBreaks ? "\n" : "\\n"; break;
        case '\v': out += "\\v"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '"': out += bQuoted ? "\\\"" : "\""; break;
        case '\\': out += bQuoted ? "\\\\" : "\\"; break;
        default:
            if (IsControl(cp)) {
                // Controls from U+0080 on take two bytes in UTF-8, and both are escaped: U+0085
                // becomes \302\205.
                for (std::size_t k = 0; k < n; ++k)
                    AppendOctal(out, static_cast<unsigned char>(text[i + k]));
            } else {
                out.append(text.substr(i, n));
            }
        }
        i += n;
    }
}

} // namespace

std::string QuoteField(std::string_view text)
{
    bool bQuote = false;
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size() && !bQuote;) {
        const std::size_t n = Utf8SequenceAt(text, i, cp);
        // n == 0 is tested first because cp holds no usable code point then. i does not advance in
        // that case, but bQuote ends the loop.
        bQuote = n == 0 || IsControl(cp) || cp == '\\' || cp == '"';
        i += n;
    }
    if (!bQuote)
        return std::string(text);
    std::string out = "\"";
    AppendEscaped(out, text, true, false);
    return out + "\"";
}

// Backslashes stay as they are, so the result is for reading only: a real line break and a typed
// backslash with an n can look the same.
std::string EscapeControls(std::string_view text, bool bKeepLineBreaks)
{
    std::string out;
    AppendEscaped(out, text, false, bKeepLineBreaks);
    return out;
}

std::string JsonText(std::string_view text)
{
    // Checked for the whole text first, so n is never 0 in the loop below and i moves on each
    // time.
    if (!IsWellFormedUtf8(text))
        return "{\"bytes\":\"" + Base64(text) + "\"}";
    std::string out = "\"";
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceAt(text, i, cp);
        switch (cp) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            // JSON demands escapes only below 0x20; DEL and U+0080 to U+009F are escaped as well.
            // cp is at most 0x9F, so the six characters and the final NUL fit.
            if (IsControl(cp)) {
                char szEscape[8];
                std::snprintf(szEscape, sizeof szEscape, "\\u%04x", static_cast<unsigned>(cp));
                out += szEscape;
            } else {
                out.append(text.substr(i, n));
            }
        }
        i += n;
    }
    return out + "\"";
}

void AppendPositionFields(COutputRecord& record, const std::optional<CMelodyPosition>& position)
{
    using Kind = COutputField::Kind;
    using In = COutputField::In;
    // A missing value still adds a field, empty and of kind Null, so records keep the same
    // columns.
    auto number = [&](const char* szName, long long n, bool bHas, In in = In::All) {
        record.push_back({szName, bHas ? std::to_string(n) : std::string(), bHas ? Kind::Number : Kind::Null, in});
    };
    const bool bHas = position.has_value();
    const bool bBar = bHas && position->bHasBar;
    number("track", bHas ? position->nTrack : 0, bHas);
    number("channel", bHas ? position->nChannel : 0, bHas);
    // Bar 3, beat 2 is the one field "3:2" in lines and two numbers in JSON; the In values keep
    // each form from printing both.
    record.push_back({"bar:beat", bBar ? std::to_string(position->nBar) + ":" + std::to_string(position->nBeat) : "",
                      Kind::Text, In::Lines});
    number("bar", bBar ? static_cast<long long>(position->nBar) : 0, bBar, In::Json);
    number("beat", bBar ? position->nBeat : 0, bBar, In::Json);
    std::string strSeconds;
    if (bHas) {
        std::ostringstream seconds;
        // The classic locale writes a decimal point whatever the global locale is. A decimal comma
        // would not be a valid JSON number.
        seconds.imbue(std::locale::classic());
        seconds << std::fixed << std::setprecision(3) << position->dSeconds;
        strSeconds = seconds.str();
    }
    record.push_back({"seconds", strSeconds, bHas ? Kind::Number : Kind::Null, In::All});
}

// Keeps the two pointers without owning them: the stream and the name must outlive the writer, and
// nothing here closes the stream.
COutputWriter::COutputWriter(std::FILE* out, OutputFormat format, const char* szTool)
    : m_out(out), m_format(format), m_szTool(szTool)
{
}

void COutputWriter::Put(std::string_view bytes)
{
    if (m_nError)
        return;
    // Cleared so that an old value is not taken for the cause. EIO stands in when the write fails
    // without setting errno, since m_nError 0 means success.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_out) != bytes.size())
        m_nError = errno ? errno : EIO;
}

void COutputWriter::Write(const COutputRecord& record)
{
    using In = COutputField::In;
    m_line.clear();
    if (m_format == OutputFormat::Json) {
        m_line += '{';
        for (const COutputField& field : record) {
            if (field.in == In::Lines)
                continue;
            // A length of 1 means only the brace is there. Fields skipped above therefore leave no
            // stray comma.
            if (m_line.size() > 1)
                m_line += ',';
            m_line += JsonText(field.strName);
            m_line += ':';
            switch (field.kind) {
            case COutputField::Kind::Text: m_line += JsonText(field.strValue); break;
            // Goes in unquoted, so whoever fills a Number field must supply text that is valid
            // JSON.
            case COutputField::Kind::Number: m_line += field.strValue; break;
            case COutputField::Kind::Null: m_line += "null"; break;
            }
        }
        m_line += "}\n";
    } else {
        bool bFirst = true;
        for (const COutputField& field : record) {
            if (field.in == In::Json)
                continue;
            if (m_format == OutputFormat::Null) {
                m_line += field.strValue;
                m_line += '\0';
                continue;
            }
            // A flag rather than a test for an empty line: an empty first field adds no text but
            // still needs a tab after it.
            if (!bFirst)
                m_line += '\t';
            bFirst = false;
            m_line += QuoteField(field.strValue);
        }
        if (m_format == OutputFormat::Plain)
            m_line += '\n';
    }
    Put(m_line);
}

bool COutputWriter::Flush()
{
    if (!m_nError) {
        errno = 0;
        // fwrite may only have filled the buffer, so a full disk can first show here. ferror also
        // catches an earlier error on the stream.
        if (std::fflush(m_out) != 0 || std::ferror(m_out))
            m_nError = errno ? errno : EIO;
    }
    return !m_nError;
}

bool COutputWriter::ReportFailure(std::FILE* err)
{
    // Flushing first brings out failures still hidden in the buffer. The result is the reverse of
    // Flush: true means the output failed.
    if (Flush())
        return false;
    std::fprintf(err, "%s: cannot write the output: %s\n", m_szTool, std::strerror(m_nError));
    return true;
}
