#pragma once

#include <QString>
#include <QStringList>

namespace vexa::test {

// What a parser takes from a stream that arrives in two parts, cut at `cut`: the responses the
// first part allows, then the rest once the second part has come, each as `show` gives it (one
// text or several), and "left:" with what is never taken. A parser that frames responses
// right gives the same at every cut as for the whole stream.
template <class Take, class Show>
QString TakenInTwoParts(const QString &stream, qsizetype cut, Take take, Show show)
{
    QStringList taken;
    QString buffer = stream.left(cut);
    for (bool second : {false, true}) {
        if (second)
            buffer += stream.mid(cut);
        while (const auto response = take(buffer)) {
            taken << show(*response);
            buffer.remove(0, response->consumed);
        }
    }
    if (!buffer.isEmpty())
        taken << "left:" + buffer;
    return taken.join(" | ");
}

} // namespace vexa::test
