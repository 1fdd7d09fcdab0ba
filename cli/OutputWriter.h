// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output of midisearch and midicatalogue: records of named fields written
// in one of three forms.
//
//  - Plain: fields separated by tabs, a line per record. A field holding a
//    control character, a backslash or a double quote, or bytes that are not
//    UTF-8, is printed in double quotes with C escapes ("a\tb.mid"), bytes
//    that are not UTF-8 and control characters without a short escape as
//    three octal digits ("\033", "\351"). Any other field is printed as it is,
//    so a field that starts with a double quote is always a quoted one.
//  - Null (-0): every field raw, each followed by a NUL byte; a command line
//    gives all its records the same number of fields.
//  - Json (--json): JSON Lines, one object per record. A text that is valid
//    UTF-8 is a JSON string; one that is not is an object {"bytes": BASE64}
//    holding its bytes. Numbers are JSON numbers, a missing value null.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CMelodyPosition;

enum class OutputFormat { Plain, Null, Json };

struct COutputField {
    enum class Kind { Text, Number, Null };
    // Which forms carry the field: a position is one field BAR:BEAT in lines
    // and two numbers in JSON.
    enum class In { All, Lines, Json };
    std::string strName;
    std::string strValue;
    Kind kind = Kind::Text;
    In in = In::All;
};

using COutputRecord = std::vector<COutputField>;

inline COutputField TextField(std::string strName, std::string strValue)
{
    return {std::move(strName), std::move(strValue), COutputField::Kind::Text, COutputField::In::All};
}
inline COutputField NumberField(std::string strName, long long nValue)
{
    return {std::move(strName), std::to_string(nValue), COutputField::Kind::Number, COutputField::In::All};
}

// The fields of where a hit's melody is: track, channel, bar:beat (bar and
// beat in JSON) and seconds, all empty (null) when there is no position.
void AppendPositionFields(COutputRecord& record, const std::optional<CMelodyPosition>& position);

// A field as a plain line prints it: as it is, or quoted with C escapes.
std::string QuoteField(std::string_view text);

// A message for a terminal: control characters (line breaks too, unless
// bKeepLineBreaks) and bytes that are not UTF-8 written as QuoteField writes
// them inside its quotes, the rest as it is.
std::string EscapeControls(std::string_view text, bool bKeepLineBreaks = false);

// A text as a JSON value: a string, or {"bytes":"BASE64"} when it is not UTF-8.
std::string JsonText(std::string_view text);

class COutputWriter {
public:
    // szTool names the program in the message of a failed write.
    COutputWriter(std::FILE* out, OutputFormat format, const char* szTool);

    // Writes one record; does nothing once a write has failed.
    void Write(const COutputRecord& record);

    // Writes text as it is (a help text); does nothing once a write has failed.
    void WriteText(std::string_view text) { Put(text); }

    // Hands what is buffered to the system. False when a write failed.
    bool Flush();

    bool Failed() const { return m_nError != 0; }

    // Flushes; when a write failed, prints "TOOL: cannot write the output:
    // REASON" on err and returns true.
    bool ReportFailure(std::FILE* err);

private:
    void Put(std::string_view bytes);

    std::FILE* m_out;
    OutputFormat m_format;
    const char* m_szTool;
    int m_nError = 0; // errno of the first failed write
    std::string m_line;
};
