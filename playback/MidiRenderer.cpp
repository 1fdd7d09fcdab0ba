// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiRenderer.h"

#include <stdexcept>

#include "TuneSession.h"

// Renders on the calling thread by asking FluidSynth's file renderer for one block after another
// until the session is done or a stop is requested. The session owns the synthesizer the renderer
// draws from, so it is declared first and destroyed last.
CRenderResult RenderMidiFile(const std::string& strMidiPath, std::uint64_t nStartTick,
                             const std::string& strSoundFont, const std::string& strOutputPath,
                             std::stop_token stop, const SynthSettings& overrides)
{
    SynthSettings settings{{"audio.file.name", strOutputPath}, {"audio.file.type", "raw"}};
    settings.insert(settings.end(), overrides.begin(), overrides.end());
    CTuneSession session(strMidiPath, nStartTick, strSoundFont, settings);
    fluid::FileRenderer renderer(new_fluid_file_renderer(session.Synth()));
    if (!renderer)
        throw std::runtime_error("Cannot write the rendered audio to " + strOutputPath + ": " + fluid::LastError());
    // Keeps 64 if the setting cannot be read. Each block adds this many frames to the result: 100
    // blocks of 64 make 6,400.
    int nPeriod = 64;
    fluid_settings_getint(session.Settings(), "audio.period-size", &nPeriod);

    CRenderResult result;
    while (!session.IsDone()) {
        // Looked at before each block, so the blocks already written stay counted in nFrames.
        if (stop.stop_requested()) {
            result.bStopped = true;
            break;
        }
        if (fluid_file_renderer_process_block(renderer.get()) != FLUID_OK)
            throw std::runtime_error("Cannot write the rendered audio to " + strOutputPath + ".");
        result.nFrames += static_cast<std::uint64_t>(nPeriod);
    }
    return result;
}
