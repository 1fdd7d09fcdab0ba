// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The output of midisearch and midicatalogue over arbitrary bytes (file names
// and titles come from outside): a quoted field reads back as the bytes it
// stands for and holds nothing a terminal acts on, and a JSON value reads back
// as the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "OutputParsing.h"
#include "OutputWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string quoted = QuoteField(text);
    for (const char c : quoted) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            std::abort();
    }
    if (miditest::UnquoteField(quoted) != text)
        std::abort();

    const std::string line = "{\"v\":" + JsonText(text) + "}\n";
    const auto records = miditest::ParseJsonLines(line);
    if (records.size() != 1 || records[0].at("v") != text)
        std::abort();

    const std::string escaped = EscapeControls(text);
    for (const char c : escaped) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            std::abort();
    }
    return 0;
}
