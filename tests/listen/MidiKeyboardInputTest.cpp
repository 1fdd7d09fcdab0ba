// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI keyboard's rules without a keyboard: which messages are keys
// pressed, and which input is taken without asking.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "MidiKeyboardInput.h"

TEST(MidiKeyboardInput, OnlyNoteOnsWithAVelocityAreKeysPressed)
{
    const struct {
        std::vector<unsigned char> message;
        int nKey;
    } cases[] = {
        {{0x90, 60, 100}, 60},  {{0x9F, 127, 1}, 127}, // any channel, the highest key
        {{0x90, 60, 0}, -1},                          // velocity 0: a key let go
        {{0x80, 60, 64}, -1},   {{0xB0, 64, 127}, -1}, // note-off, the sustain pedal
        {{0x90, 60}, -1},       {{}, -1},              // cut short
        {{0x90, 200, 100}, -1}, {{0x90, 60, 200}, -1}, // data bytes above 127
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteOnKey(c.message), c.nKey) << testing::PrintToString(c.message);
}

TEST(MidiKeyboardInput, TheFirstRealKeyboardIsTakenWithoutAsking)
{
    const CMidiInputPort through{"Midi Through:Midi Through Port-0 14:0", 0, 0};
    const CMidiInputPort own{"MIDI Search Keyboard:Keyboard In 128:0", 0, 1};
    const CMidiInputPort usb{"USB Keyboard:USB Keyboard MIDI 1 20:0", 0, 2};
    const CMidiInputPort jack{"Practice Keyboard:out", 1, 0};
    EXPECT_EQ(DefaultMidiInput({through, own, usb, jack})->strName, usb.strName);
    EXPECT_EQ(DefaultMidiInput({through, jack})->strName, jack.strName);
    EXPECT_FALSE(DefaultMidiInput({through, own}).has_value());
    EXPECT_FALSE(DefaultMidiInput({}).has_value());
}
