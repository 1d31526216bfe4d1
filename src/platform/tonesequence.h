#pragma once

#include <QByteArray>
#include <vector>

namespace vexa::platform {

// One note of a tune: a pitch held for a time.
struct Tone
{
    int hz = 0;
    int ms = 0;
};

// The tones one after another as a 16-bit mono PCM WAV file: sine waves, each faded in and out
// over a few milliseconds so the steps between notes do not click.
QByteArray ToneSequenceWav(const std::vector<Tone> &tones, int sampleRate = 22050);

// Hands a WAV to the system's sound player (ALSA's aplay, reading it from its input) and returns
// at once; the player ends by itself. False when no player could be started. Needs an event loop
// on the calling thread.
bool PlayWav(const QByteArray &wav);

} // namespace vexa::platform
