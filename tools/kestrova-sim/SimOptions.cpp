#include "tools/kestrova-sim/SimOptions.h"

#include <cerrno>
#include <cstdlib>

namespace {

bool parseNumber(const char *text, long low, long high, int &value)
{
    errno = 0;
    char *end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

bool parseSimOptions(int argc, char **argv, SimOptions &options, std::string &error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.showHelp = true;
            continue;
        }
        if (arg != "--port" && arg != "--rtu" && arg != "--baud" && arg != "--slave") {
            error = "unknown option " + arg;
            return false;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        const char *value = argv[++i];
        bool valid = true;
        if (arg == "--port")
            valid = parseNumber(value, 1, 65535, options.tcpPort);
        else if (arg == "--baud")
            valid = parseNumber(value, 50, 4000000, options.baud);
        else if (arg == "--slave")
            valid = parseNumber(value, 1, 247, options.slaveId); // unicast addresses, serial line spec 2.2
        else
            options.rtuDevice = value;
        if (!valid || (arg == "--rtu" && options.rtuDevice.empty())) {
            error = std::string("bad value for ") + arg + ": " + value;
            return false;
        }
    }
    return true;
}

std::string simHelpText()
{
    return "kestrova-sim: a Modbus slave that behaves like a small plant.\n"
           "\n"
           "Usage: kestrova-sim [--port N] [--rtu DEVICE [--baud N] [--slave ID]]\n"
           "\n"
           "  --port N       serve Modbus TCP on 127.0.0.1:N (default 5020); every unit id is answered\n"
           "  --rtu DEVICE   serve Modbus RTU on a serial device or pseudo-terminal instead of TCP\n"
           "                 (8 data bits, no parity, 1 stop bit)\n"
           "  --baud N       RTU baud rate (default 9600)\n"
           "  --slave ID     RTU slave address 1-247 (default 1)\n"
           "  --help         this text\n"
           "\n"
           "Register map (addresses from 0; the same over TCP and RTU), updated about every 200 ms:\n"
           "  holding 0      temperature, S16 with one implied decimal, about 235 (23.5) +- a few tenths\n"
           "  holding 2-3    pressure in bar, F32, high word first, about 1.013 with noise\n"
           "  holding 4-5    counter, UL32, high word first, +1 per second (starts at 65530)\n"
           "  holding 6-7    the same counter, RUL32 (low word first)\n"
           "  holding 10     setpoint, initially 100; writes (function 6 or 16) are printed\n"
           "  coil 0         toggles every second\n"
           "Functions 1, 3, 5, 6, 15 and 16 are served on holding 0-15 and coils 0-15.\n"
           "Stop with Ctrl+C or SIGTERM.\n";
}
