// SPDX-FileCopyrightText: 2027 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SharedLibrary.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

TEST(SharedLibrary, FunctionsAreTakenFromTheLibraryOpened)
{
    const CSharedLibrary maths("libm.so.6");
    // A symbol looked up by name carries no type, so the signature given here must match the C
    // function's own; cos is taken in its double form.
    const auto cosine = maths.Function<double (*)(double)>("cos");
    EXPECT_DOUBLE_EQ(cosine(0.5), std::cos(0.5));
}

TEST(SharedLibrary, WhatCannotBeLoadedIsNamedWithTheReason)
{
    try {
        const CSharedLibrary missing("libno-such-library.so.7");
        // FAIL records the failure and returns from the test, so the later checks are skipped.
        FAIL() << "opened a library that does not exist";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("libno-such-library.so.7 cannot be loaded: "));
        EXPECT_THAT(e.what(), HasSubstr("No such file"));
    }
    // Opened outside the try block, so a failure to load ends the test instead of passing for the
    // missing function's error.
    const CSharedLibrary maths("libm.so.6");
    try {
        maths.Function<void (*)()>("no_such_function");
        FAIL() << "found a function that does not exist";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("libm.so.6 has no no_such_function"));
    }
}
