// Writes <count> keys "<prefix><n>=<n>" into one INI file, to race another process doing the same.
#include "platform/inifile.h"

#include <QString>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i)
        if (!vexa::platform::IniFile::Write(path, QStringLiteral("Race"),
                                            prefix + QString::number(i), QString::number(i)))
            return 1;
    return 0;
}
