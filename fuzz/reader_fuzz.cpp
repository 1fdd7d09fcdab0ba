// libFuzzer target for the MIDI file reader: any bytes, both harmony settings.

#include "MIDIFileReader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const unsigned char> bytes(data, size);
    const std::string plain = CMIDIFileReader::ParseNotes(bytes, false);
    const std::string melody = CMIDIFileReader::ParseNotes(bytes, true);
    // Every note-on takes at least three bytes; leaving out harmony only drops
    // letters; a code holds code letters only.
    if (plain.size() > size / 3 + 1 || melody.size() > plain.size())
        __builtin_trap();
    if (plain.find_first_not_of(std::string_view("cCdDefFgGaAb")) != std::string::npos)
        __builtin_trap();
    return 0;
}
