// vexa-modemsim: a GSM modem on a pseudo-terminal for trying the system, or any AT client,
// without a modem. Prints the device path on its first line, then takes control commands
// (see "help") from standard input or from a FIFO given with --control.
#include "modemsim/controlcommand.h"
#include "modemsim/modemsimulator.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace vexa::modemsim;

namespace {

const char kUsage[]
    = "usage: vexa-modemsim [--maker TEXT] [--model TEXT] [--imei DIGITS] [--imsi DIGITS]\n"
      "                     [--capacity N] [--blank-line-before-pdu] [--no-sim] [--text-only]\n"
      "                     [--no-sms] [--link PATH] [--control FIFO]\n"
      "  --maker   the +CGMI answer, e.g. \"WAVECOM MODEM\" (default), \"iWOW\", \"Quectel\"\n"
      "  --imei    the +CGSN answer (default: one of its own for every simulator)\n"
      "  --text-only  refuses PDU mode: AT+CMGF=0 is answered ERROR\n"
      "  --no-sms  answers AT but no SMS command\n"
      "  --blank-line-before-pdu  an empty line between +CMT: and its PDU, as iWOW modems do\n"
      "  --no-sim  no SIM: AT+CIMI is answered +CME ERROR: 10\n"
      "  --link    the device is also reached through a symbolic link at PATH\n"
      "  --control read commands from this FIFO (made when missing) instead of standard input\n";

// Reads command lines until the input ends or says quit, answering each on standard output.
void Serve(ModemSimulator &modem, FILE *input)
{
    char *line = nullptr;
    size_t capacity = 0;
    while (::getline(&line, &capacity, input) >= 0) {
        const QString command = QString::fromUtf8(line).trimmed();
        if (command == QLatin1String("quit"))
            break;
        const QString reply = ControlCommand::Execute(modem, command);
        if (!reply.isEmpty())
            std::cout << reply.toStdString() << std::endl;
    }
    std::free(line);
}

} // namespace

int main(int argc, char **argv)
{
    ModemOptions options;
    const char *control = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--maker" && hasValue)
            options.manufacturer = argv[++i];
        else if (arg == "--model" && hasValue)
            options.model = argv[++i];
        else if (arg == "--imei" && hasValue)
            options.imei = argv[++i];
        else if (arg == "--text-only")
            options.pduMode = false;
        else if (arg == "--no-sms")
            options.smsCommands = false;
        else if (arg == "--imsi" && hasValue)
            options.imsi = argv[++i];
        else if (arg == "--capacity" && hasValue)
            options.capacity = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--blank-line-before-pdu")
            options.blankLineBeforeCmtPdu = true;
        else if (arg == "--no-sim")
            options.simInserted = false, options.cmee = 1;
        else if (arg == "--link" && hasValue)
            options.linkPath = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--control" && hasValue)
            control = argv[++i];
        else {
            std::cerr << kUsage;
            return arg == "--help" ? 0 : 2;
        }
    }

    ModemSimulator modem(options);
    QString error;
    if (!modem.Start(&error)) {
        std::cerr << "vexa-modemsim: " << error.toStdString() << "\n";
        return 1;
    }
    std::cout << modem.DevicePath().toStdString() << std::endl;

    if (control) {
        if (::mkfifo(control, 0600) != 0 && errno != EEXIST) {
            std::cerr << "vexa-modemsim: cannot make " << control << ": " << std::strerror(errno)
                      << "\n";
            return 1;
        }
        // Opened for writing too, so the FIFO never reads as ended between two writers.
        FILE *fifo = std::fopen(control, "r+");
        if (!fifo) {
            std::cerr << "vexa-modemsim: cannot open " << control << "\n";
            return 1;
        }
        Serve(modem, fifo);
        std::fclose(fifo);
        return 0;
    }
    Serve(modem, stdin);
    if (std::feof(stdin) && !::isatty(STDIN_FILENO)) {
        // Standard input was empty or closed (a background run): keep the modem up until killed.
        for (;;)
            ::pause();
    }
    return 0;
}
