// Writes one key into each named INI file of a data folder through CConfigManager, with the file
// size limited as on a full disk, and prints each write's code on a line of its own.
//   config_writer_process <data folder> <file size limit in bytes> <file>...
#include "core/configmanager.h"
#include "platform/datafolder.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    vexa::platform::DataFolder::SetPath(QString::fromLocal8Bit(argv[1]));
    // Past the limit a write fails with EFBIG, as on a full disk, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(std::atoll(argv[2])), rlim_t(std::atoll(argv[2]))};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    for (int i = 3; i < argc; ++i) {
        const int code = CConfigManager(QString::fromLocal8Bit(argv[i]))
                             .WriteString(QStringLiteral("General"), QStringLiteral("Added"),
                                          QStringLiteral("a value that makes the file longer"));
        std::printf("%d\n", code);
    }
    return 0;
}
