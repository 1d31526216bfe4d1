// Start-up holds the user-interface thread for seconds (databases, modems) while the splash is
// up, so nothing the program paints then reaches the screen: what a person sees is what the X
// server holds. On a display of its own, one program runs a start-up whose manager opens a
// window over the splash, closes it and holds the thread; another grabs the screen, as it is
// and after a window of its own came and went over the splash. Both times the splash must show
// its picture, not what was on the screen before.
#include "ui/support/picture.h"
#include "ui/support/xvfbdisplay.h"

#include "support/waituntil.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>

namespace {

constexpr auto Generous = std::chrono::seconds(60);

int DifferingPixels(const QImage &seen, const QImage &expected)
{
    if (seen.size() != expected.size())
        return seen.width() * seen.height();
    const QImage a = seen.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// The splash's X window from "holding ID".
quint32 HoldingWindow(const QByteArray &line)
{
    const QList<QByteArray> words = line.trimmed().split(' ');
    return words.size() == 2 && words[0] == "holding" ? words[1].toUInt() : 0;
}

} // namespace

TEST(SplashOnScreen, ShowsItsPictureWhileStartUpHoldsTheThread)
{
    vexa::test::XvfbDisplay display;
    if (!display.Error().isEmpty())
        GTEST_SKIP() << display.Error().toStdString();
    // Under a window manager a window is mapped a moment after the program asked, as on a desktop.
    const QString manager = display.StartWindowManager();
    ASSERT_TRUE(manager.isEmpty()) << manager.toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    QProcess start;
    start.setProcessEnvironment(display.Environment());
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start.start(VEXA_SPLASH_START, {"hold", folder.path()});
    ASSERT_TRUE(vexa::test::WaitUntil(
        [&] { return start.canReadLine() || start.state() == QProcess::NotRunning; }, Generous));
    const quint32 window = HoldingWindow(start.readLine());
    ASSERT_NE(window, 0u) << "start-up reached its held step with the splash up";
    const QRect splash = display.ViewableRect(window, Generous);
    ASSERT_EQ(splash.size(), QSize(503, 309)) << "the splash is on the screen";
    const QImage picture(folder.filePath("splash-picture.png"));
    ASSERT_FALSE(picture.isNull());

    const struct
    {
        const char *name;
        QStringList cover;
    } cases[] = {
        {"after the dialog closed over it", {}},
        {"after a window of another program went from over it",
         {"cover", QString::number(splash.x() - 40), QString::number(splash.y() - 40),
          QString::number(splash.width() / 2), QString::number(splash.height() / 2)}},
    };
    int shot = 0;
    for (const auto &c : cases) {
        const QString file = folder.filePath(QStringLiteral("screen%1.png").arg(++shot));
        QProcess grab;
        grab.setProcessEnvironment(display.Environment());
        grab.setProcessChannelMode(QProcess::ForwardedChannels);
        grab.start(VEXA_SPLASH_START, QStringList{"grab", file} + c.cover);
        ASSERT_TRUE(grab.waitForFinished(int(std::chrono::milliseconds(Generous).count())));
        ASSERT_EQ(grab.exitCode(), 0) << c.name;
        const QImage screen(file);
        vexa::test::SavePicture(screen, QStringLiteral("splash-onscreen-%1.png").arg(shot));
        EXPECT_EQ(DifferingPixels(screen.copy(splash), picture), 0)
            << "the screen shows the splash's picture " << c.name;
    }

    start.write("\n");
    start.closeWriteChannel();
    ASSERT_TRUE(start.waitForFinished(int(std::chrono::milliseconds(Generous).count())));
    EXPECT_EQ(start.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.exitCode(), 0);
}
