#pragma once

#include <string>

// What the simulator serves, from its command line.
struct SimOptions {
    int tcpPort = 5020;
    std::string rtuDevice; // empty: Modbus TCP
    int baud = 9600;
    int slaveId = 1;
    bool showHelp = false;
};

// Parses argv; on a bad argument returns false and sets error to a one-line reason.
bool parseSimOptions(int argc, char **argv, SimOptions &options, std::string &error);
// The text --help prints: every option and the register map.
std::string simHelpText();
