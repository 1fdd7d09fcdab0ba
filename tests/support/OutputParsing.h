// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the output of midisearch and midicatalogue back, as a script would:
// plain lines (tab-separated fields, C-quoted where needed), -0 output
// (every field ended by a NUL) and JSON Lines (flat objects whose values are
// strings, {"bytes": BASE64}, numbers or null). Written from the formats'
// description, independently of the writer, so that each checks the other.

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace miditest {

// A plain field as printed: unquoted when it starts with a double quote.
inline std::string UnquoteField(std::string_view field)
{
    if (field.empty() || field.front() != '"')
        return std::string(field);
    // A lone quote would pass as both the opening and the closing one, so the length is checked as
    // well.
    if (field.size() < 2 || field.back() != '"')
        throw std::runtime_error("unterminated quoted field");
    std::string out;
    // The bounds leave out the opening quote at 0 and the closing one at size() - 1.
    for (std::size_t i = 1; i + 1 < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        switch (c) {
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'v': out += '\v'; break;
        case 'f': out += '\f'; break;
        case 'r': out += '\r'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default:
            // An octal escape has three digits, the first at most 3 because \377 (255) is the
            // largest byte. \303 gives 3 * 64 + 0 * 8 + 3 = 195, the byte 0xC3.
            if (c < '0' || c > '3' || i + 2 >= field.size())
                throw std::runtime_error("bad escape");
            out += static_cast<char>((c - '0') * 64 + (field[i + 1] - '0') * 8 + (field[i + 2] - '0'));
            // Skips the second and third digits; the loop's own step passes the first.
            i += 2;
        }
    }
    return out;
}

// Plain output: each line's fields, unquoted.
inline std::vector<std::vector<std::string>> ParsePlain(std::string_view text)
{
    // Lines and fields are split before any unquoting, so a line break or tab inside a field has
    // to arrive escaped. Empty text gives no records.
    std::vector<std::vector<std::string>> records;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            throw std::runtime_error("last line without a line break");
        std::vector<std::string> fields;
        const std::string_view line = text.substr(start, end - start);
        // The loop ends only after a field without a tab behind it, so "a" followed by a tab gives
        // "a" and an empty field, and an empty line gives one empty field.
        for (std::size_t f = 0;;) {
            const std::size_t tab = line.find('\t', f);
            // Without a further tab the count is npos, which makes substr take the rest of the
            // line.
            fields.push_back(UnquoteField(line.substr(f, tab == std::string_view::npos ? tab : tab - f)));
            if (tab == std::string_view::npos)
                break;
            f = tab + 1;
        }
        records.push_back(std::move(fields));
        start = end + 1;
    }
    return records;
}

// -0 output of records of nFields fields each.
inline std::vector<std::vector<std::string>> ParseNull(std::string_view text, std::size_t nFields)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        if (end == std::string_view::npos)
            throw std::runtime_error("field without its NUL");
        fields.emplace_back(text.substr(start, end - start));
        // clear() is needed after the move, which leaves the vector valid but with unspecified
        // contents; the next record must start from none.
        if (fields.size() == nFields)
            records.push_back(std::move(fields)), fields.clear();
        start = end + 1;
    }
    // The number of fields must be a multiple of nFields: seven fields read in threes make two
    // records and leave one over, which ends here.
    if (!fields.empty())
        throw std::runtime_error("a record cut short");
    return records;
}

namespace detail {

// Collects six bits per digit and emits a byte whenever eight or more are pending. For "/w==" the
// digits 63 and 48 make 4080 with 12 bits pending; 4080 >> 4 is 255, the byte 0xFF, and the four
// bits left over are dropped at the padding. Older bits shift out of the unsigned value
// harmlessly, since the mask picks just the byte wanted.
inline std::string FromBase64(std::string_view text)
{
    static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int nBits = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        const std::size_t d = kDigits.find(c);
        if (d == std::string_view::npos)
            throw std::runtime_error("bad base64");
        value = (value << 6) | static_cast<unsigned>(d);
        nBits += 6;
        if (nBits >= 8) {
            nBits -= 8;
            out += static_cast<char>((value >> nBits) & 0xFFu);
        }
    }
    return out;
}

// The writer escapes only control characters as \u00XX: one or two bytes.
inline void AppendEscapedCodePoint(std::string& out, unsigned cp)
{
    // From 0x800 on, UTF-8 needs three bytes or more. Below that, 0x85 for example becomes 0xC2
    // 0x85.
    if (cp >= 0x800)
        throw std::runtime_error("JSON: an escape the writer does not make");
    if (cp < 0x80)
        return void(out += static_cast<char>(cp));
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// A recursive descent over one object, with m_pos as the cursor shared by all methods: each leaves
// it just behind what it has read. No white space is skipped between tokens, so a space before a
// key or colon is an error. The text is only viewed and must outlive the reader.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : m_text(text) {}

    // Reads key, colon and value until the closing brace. A repeated key keeps its last value, and
    // a comma before the brace fails because String() then finds no quote.
    std::map<std::string, std::string> Object()
    {
        std::map<std::string, std::string> object;
        Expect('{');
        if (Peek() == '}') {
            ++m_pos;
            return object;
        }
        for (;;) {
            std::string key = String();
            Expect(':');
            object[key] = Value();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            Expect('}');
            return object;
        }
    }
    // Object() stops behind its closing brace, so the caller must ask here whether anything
    // follows it.
    bool AtEnd() const { return m_pos == m_text.size(); }

private:
    // Throws at the end of the text, which is what stops String() on a string that is never
    // closed.
    char Peek() const
    {
        if (m_pos >= m_text.size())
            throw std::runtime_error("JSON cut short");
        return m_text[m_pos];
    }
    void Expect(char c)
    {
        if (Peek() != c)
            throw std::runtime_error(std::string("JSON: expected ") + c);
        ++m_pos;
    }
    // A value as text: a string's or bytes' contents, a number's digits, "null".
    std::string Value()
    {
        const char c = Peek();
        if (c == '"')
            return String();
        if (c == '{') {
            // Object() reads the inner object through Value() in turn, so its base64 text arrives
            // here already unescaped.
            const auto object = Object();
            const auto it = object.find("bytes");
            if (object.size() != 1 || it == object.end())
                throw std::runtime_error("JSON: an object that is not {\"bytes\": ...}");
            return FromBase64(it->second);
        }
        // Anything else is taken as it stands up to the next comma or brace, without checking that
        // it is a number. The result for null is therefore the same as for the string "null".
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != ',' && m_text[m_pos] != '}')
            ++m_pos;
        return std::string(m_text.substr(start, m_pos - start));
    }
    std::string String()
    {
        Expect('"');
        std::string out;
        for (;;) {
            const char c = Peek();
            ++m_pos;
            if (c == '"')
                return out;
            // Where char is signed, the bytes of UTF-8 from 0x80 up are negative and would count
            // as control characters without the cast.
            if (static_cast<unsigned char>(c) < 0x20)
                throw std::runtime_error("JSON: raw control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = Peek();
            ++m_pos;
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case '/': out += '/'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'u':
                // The four hex digits start at m_pos, as the backslash and the u have been passed
                // already.
                AppendEscapedCodePoint(out, static_cast<unsigned>(std::stoul(std::string(m_text.substr(m_pos, 4)), nullptr, 16)));
                m_pos += 4;
                break;
            default: throw std::runtime_error("JSON: bad escape");
            }
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace detail

// JSON Lines output: each line's object, values as text.
inline std::vector<std::map<std::string, std::string>> ParseJsonLines(std::string_view text)
{
    // An empty line is an error, since Object() demands an opening brace.
    std::vector<std::map<std::string, std::string>> records;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            throw std::runtime_error("last line without a line break");
        detail::JsonReader reader(text.substr(start, end - start));
        records.push_back(reader.Object());
        // Rejects a second object or a stray carriage return on the same line.
        if (!reader.AtEnd())
            throw std::runtime_error("text after a JSON object");
        start = end + 1;
    }
    return records;
}

} // namespace miditest
