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
           "  holding 12-13  the pressure again, RF32 (float, low word first)\n"
           "  holding 16-17  flow in m3/h, F32 with the two bytes of each register swapped (ByteSwap=1),\n"
           "                 between 10 and 15\n"
           "  holding 20-23  energy counter, UL64, high word first, +1 per second\n"
           "                 (starts at 9007199254740985, past 2^53 within seconds)\n"
           "  holding 24     tank level as the raw count of a 4-20 mA input, U16: 4000 at 4 mA (0 m)\n"
           "                 to 20000 at 20 mA (5 m); the level swings between 0.5 and 4.5 m once a minute\n"
           "  coil 0         toggles every second\n"
           "  discrete 0     pump running: on for 5 s, off for 5 s\n"
           "  discrete 1     high level, on while the level is above 4 m\n"
           "  discrete 2     power present, always on\n"
           "  discrete 3     door open, always off\n"
           "Functions 1, 2, 3, 5, 6, 15 and 16 are served on holding 0-31, coils 0-15 and discrete inputs 0-7.\n"
           "Stop with Ctrl+C or SIGTERM.\n";
}
