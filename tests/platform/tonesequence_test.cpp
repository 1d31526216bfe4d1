// A tune is heard only as what the sound player reads: a WAV whose header says what its samples
// are, and notes of the right pitch and length, one after another.
#include "platform/tonesequence.h"

#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

using vexa::platform::ToneSequenceWav;

namespace {

quint32 U32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 U16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

TEST(ToneSequence, EachNoteHasItsPitchAndLengthInAPlayableWav)
{
    const int rate = 22050;
    const std::vector<vexa::platform::Tone> tune{{523, 150}, {587, 150}, {784, 300}};
    const QByteArray wav = ToneSequenceWav(tune, rate);

    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(U32(wav, 4), quint32(wav.size() - 8));
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(U16(wav, 20), 1);  // PCM
    EXPECT_EQ(U16(wav, 22), 1);  // mono
    EXPECT_EQ(U32(wav, 24), quint32(rate));
    EXPECT_EQ(U16(wav, 34), 16); // bits
    EXPECT_EQ(wav.mid(36, 4), "data");
    const int samples = int(U32(wav, 40) / 2);
    ASSERT_EQ(wav.size(), 44 + samples * 2);
    EXPECT_EQ(samples, 3307 + 3307 + 6615); // whole samples of each note

    // Each note's pitch from its sign changes: two per period.
    int from = 0;
    for (const vexa::platform::Tone &tone : tune) {
        SCOPED_TRACE(tone.hz);
        const int count = rate * tone.ms / 1000;
        int changes = 0;
        qint16 last = 0;
        for (int i = from; i < from + count; ++i) {
            const auto value = qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i);
            if (value != 0 && last != 0 && (value > 0) != (last > 0))
                ++changes;
            if (value != 0)
                last = value;
        }
        const double hz = changes / 2.0 / (tone.ms / 1000.0);
        EXPECT_NEAR(hz, tone.hz, tone.hz * 0.03);
        from += count;
    }
    EXPECT_TRUE(ToneSequenceWav({}).size() == 44) << "no notes: a WAV without samples";
}

} // namespace
