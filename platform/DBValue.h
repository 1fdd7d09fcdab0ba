// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One value as the record-set layer moves it between members, rows and bound
// parameters: NULL, a long or a text.

#include <string>
#include <utility>

struct CDBValue {
    bool isNull = true;
    bool isLong = false;
    long n = 0;
    std::string s;

    bool operator==(const CDBValue&) const = default;

    static CDBValue Long(long nValue) { return CDBValue{false, true, nValue, {}}; }
    static CDBValue Text(std::string strValue) { return CDBValue{false, false, 0, std::move(strValue)}; }
};
