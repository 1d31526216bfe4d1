/*
 * Builds a WAV file in memory from a list of tones and plays it by piping it into aplay. The
 * samples are made first so the header can carry their byte count, and every value is written
 * little-endian as the format requires.
 */
#include "tonesequence.h"

#include <QProcess>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexa::platform {

namespace {

void Append16(QByteArray &bytes, quint16 value)
{
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}

void Append32(QByteArray &bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

} // namespace

QByteArray ToneSequenceWav(const std::vector<Tone> &tones, int sampleRate)
{
    constexpr double Amplitude = 0.5 * 32767;
    // Five milliseconds in samples: 110 at 22050 Hz.
    const int fade = sampleRate * 5 / 1000;
    QByteArray samples;
    for (const Tone &tone : tones) {
        // Widened to 64 bits before the multiply, and a negative duration gives no samples; 200 ms
        // at 22050 Hz is 4410 samples.
        const int count = int(qint64(sampleRate) * std::max(tone.ms, 0) / 1000);
        for (int i = 0; i < count; ++i) {
            // Ramps linearly from 0 over the first fade samples and back to 0 at the last;
            // max(fade, 1) keeps a sample rate under 200 from dividing by zero.
            const double edge = std::min({1.0, double(i) / std::max(fade, 1),
                                          double(count - 1 - i) / std::max(fade, 1)});
            const double value = Amplitude * edge
                                 * std::sin(2 * std::numbers::pi * tone.hz * i / sampleRate);
            Append16(samples, quint16(qint16(std::lround(value))));
        }
    }
    QByteArray wav("RIFF");
    // The RIFF size counts everything after this field: 36 header bytes plus the samples.
    Append32(wav, quint32(36 + samples.size()));
    wav += "WAVEfmt ";
    Append32(wav, 16);                     // the format chunk's size
    Append16(wav, 1);                      // PCM
    Append16(wav, 1);                      // mono
    Append32(wav, quint32(sampleRate));    // samples per second
    Append32(wav, quint32(sampleRate * 2)); // bytes per second
    Append16(wav, 2);                      // bytes per sample
    Append16(wav, 16);                     // bits per sample
    wav += "data";
    Append32(wav, quint32(samples.size()));
    return wav + samples;
}

bool PlayWav(const QByteArray &wav)
{
    auto *player = new QProcess;
    // The process has no parent, so it frees itself once aplay finishes; if it cannot start, it is
    // deleted at once.
    QObject::connect(player, &QProcess::finished, player, &QObject::deleteLater);
    player->setStandardOutputFile(QProcess::nullDevice());
    player->setStandardErrorFile(QProcess::nullDevice()); // a PC without sound says so each time
    player->start(QStringLiteral("aplay"), {QStringLiteral("-q"), QStringLiteral("-")});
    if (!player->waitForStarted(1000)) {
        delete player;
        return false;
    }
    player->write(wav);
    player->closeWriteChannel();
    return true;
}

} // namespace vexa::platform
