// kestrova-test-slave: a libmodbus slave serving the fixed table of
// PeerRegisterMap.h, started by the tests as an independent peer.
//
//   kestrova-test-slave --tcp PORT | --rtu DEVICE [--baud B]
//                       [--slave ID] [--silent] [--log] [--delay MS] [--count-reads]
//                       [--line-baud B [--turnaround MS]]
//
// Prints "READY" once it listens, "fc=.. addr=.. count=.." per request with
// --log, and ends cleanly on SIGTERM or SIGINT. With --count-reads every holding
// register answers how often it was read (1 at the first read), and a logged read
// also says what it served and when: "served=V at=NS" (the steady clock in ns;
// V is 0 for a read the slave refuses).
//
// --line-baud makes the slave a serial line of that speed (11 bits a character:
// start, 8 data, parity or a second stop bit, stop): a request handed over at
// once, as a pseudo-terminal does, is answered only when a real line would have
// delivered the answer, after the request's and the answer's wire time and the
// slave's turnaround (--turnaround, 2 ms unless told). With --log, each request's
// line then also says when it was received and when the slave began to hand its
// answer back: "rx=NS tx=NS" (the steady clock in ns; no tx with --silent),
// printed after the answer.
#include "tests/peers/PeerRegisterMap.h"

#include <modbus/modbus.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <sys/select.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int) { stopRequested = 1; }

struct Options {
    int tcpPort = 0;
    std::string device;
    int baud = 19200;
    int slaveId = 1;
    bool silent = false;
    bool log = false;
    int delayMs = 0;
    bool countReads = false;
    int lineBaud = 0;
    int turnaroundMs = 2;
};

bool parseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--tcp" && hasValue) options.tcpPort = std::atoi(argv[++i]);
        else if (arg == "--rtu" && hasValue) options.device = argv[++i];
        else if (arg == "--baud" && hasValue) options.baud = std::atoi(argv[++i]);
        else if (arg == "--slave" && hasValue) options.slaveId = std::atoi(argv[++i]);
        else if (arg == "--delay" && hasValue) options.delayMs = std::atoi(argv[++i]);
        else if (arg == "--silent") options.silent = true;
        else if (arg == "--log") options.log = true;
        else if (arg == "--count-reads") options.countReads = true;
        else if (arg == "--line-baud" && hasValue) options.lineBaud = std::atoi(argv[++i]);
        else if (arg == "--turnaround" && hasValue) options.turnaroundMs = std::atoi(argv[++i]);
        else return false;
    }
    const bool oneTransport = (options.tcpPort > 0) != !options.device.empty();
    return oneTransport && options.slaveId >= 0 && options.slaveId <= 247 && options.lineBaud >= 0 &&
           (options.lineBaud == 0 || !options.device.empty()) && options.turnaroundMs >= 0;
}

modbus_mapping_t *newMapping(const Options &options)
{
    using namespace PeerRegisterMap;
    modbus_mapping_t *map = modbus_mapping_new(TableSize, TableSize, TableSize, TableSize);
    if (!map) return nullptr;
    for (int i = 0; i < TableSize; ++i) {
        map->tab_bits[i] = coil(i) ? 1 : 0;
        map->tab_input_bits[i] = discreteInput(i) ? 1 : 0;
        map->tab_registers[i] = options.countReads ? 0 : holdingRegister(i);
        map->tab_input_registers[i] = inputRegister(i);
    }
    return map;
}

// A holding register read under --count-reads: each register read counts up first.
// Returns the value now served at the first address (0 when the address is refused),
// or -1 for another request.
long countRead(modbus_t *ctx, modbus_mapping_t *map, const uint8_t *request, int length)
{
    const int pdu = modbus_get_header_length(ctx);
    if (length < pdu + 5 || request[pdu] != 3) return -1;
    const int address = (request[pdu + 1] << 8) | request[pdu + 2];
    const int count = (request[pdu + 3] << 8) | request[pdu + 4];
    if (address >= PeerRegisterMap::TableSize) return 0; // refused: nothing served
    for (int i = address; i < std::min(address + count, PeerRegisterMap::TableSize); ++i)
        ++map->tab_registers[i];
    return map->tab_registers[address];
}

long long steadyNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The length of the RTU answer the slave gives to a request: a refused one is
// the 5-byte exception.
int rtuAnswerLength(const uint8_t *request, int length)
{
    if (length < 6) return 5;
    const int function = request[1];
    const int address = (request[2] << 8) | request[3];
    const int count = (request[4] << 8) | request[5];
    const bool read = function >= 1 && function <= 4;
    if (read && (count < 1 || address + count > PeerRegisterMap::TableSize)) return 5;
    if (function == 1 || function == 2) return 5 + (count + 7) / 8;
    if (function == 3 || function == 4) return 5 + 2 * count;
    if (function == 5 || function == 6 || function == 15 || function == 16)
        return address < PeerRegisterMap::TableSize ? 8 : 5;
    return 5;
}

// Sleeps until a line of options.lineBaud would have carried the request and the
// answer, with the turnaround between them, counted from the request's arrival.
void holdBackAnswer(const Options &options, const uint8_t *request, int length, long long receivedNs)
{
    constexpr long long BitsPerCharacter = 11;
    const long long characters = length + rtuAnswerLength(request, length);
    const long long wireNs = characters * BitsPerCharacter * 1000000000LL / options.lineBaud;
    const long long dueNs = receivedNs + wireNs + (long long)options.turnaroundMs * 1000000LL;
    const timespec due{time_t(dueNs / 1000000000LL), long(dueNs % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR && !stopRequested) {
    }
}

void logRequest(modbus_t *ctx, const uint8_t *request, int length, long served)
{
    const int pdu = modbus_get_header_length(ctx);
    if (length < pdu + 5) {
        std::printf("fc=%d short=%d", length > pdu ? request[pdu] : -1, length);
        return;
    }
    const int function = request[pdu];
    const int address = (request[pdu + 1] << 8) | request[pdu + 2];
    const int word = (request[pdu + 3] << 8) | request[pdu + 4];
    if (function == 5 || function == 6)
        std::printf("fc=%d addr=%d value=%d", function, address, word);
    else if (served >= 0)
        std::printf("fc=%d addr=%d count=%d served=%ld at=%lld", function, address, word, served, steadyNanoseconds());
    else
        std::printf("fc=%d addr=%d count=%d", function, address, word);
}

// After a write of coils or registers, what the table holds there now:
// "stored fc=16 addr=20 regs=3FC0,0000", "stored fc=5 addr=3 coil=1".
void logStored(modbus_t *ctx, const uint8_t *request, int length, const modbus_mapping_t *map)
{
    const int pdu = modbus_get_header_length(ctx);
    if (length < pdu + 5) return;
    const int function = request[pdu];
    const int address = (request[pdu + 1] << 8) | request[pdu + 2];
    const int count = (request[pdu + 3] << 8) | request[pdu + 4];
    if (function == 5 && address < map->nb_bits) {
        std::printf("stored fc=5 addr=%d coil=%d\n", address, map->tab_bits[address]);
    } else if (function == 16 && address + count <= map->nb_registers) {
        std::printf("stored fc=16 addr=%d regs=", address);
        for (int i = 0; i < count; ++i)
            std::printf(i ? ",%04X" : "%04X", map->tab_registers[address + i]);
        std::printf("\n");
    }
}

// Handles one received request; false when the connection is gone.
bool serveOne(modbus_t *ctx, modbus_mapping_t *map, const Options &options)
{
    uint8_t request[MODBUS_MAX_ADU_LENGTH];
    const int length = modbus_receive(ctx, request);
    const long long receivedNs = steadyNanoseconds();
    if (length == 0) return true; // addressed to another slave
    if (length < 0) return errno == ETIMEDOUT || errno == EINTR || errno == EMBBADCRC || errno == EMBBADDATA;
    const long served = options.countReads ? countRead(ctx, map, request, length) : -1;
    // A line's log waits for the answer, so that it can say when that went out.
    const bool stamped = options.log && options.lineBaud > 0;
    if (options.log) logRequest(ctx, request, length, served);
    if (stamped) std::printf(" rx=%lld", receivedNs);
    if (options.log && (!stamped || options.silent)) std::printf("\n");
    if (options.silent) return true;
    if (options.delayMs > 0) usleep(useconds_t(options.delayMs) * 1000);
    if (options.lineBaud > 0) holdBackAnswer(options, request, length, receivedNs);
    const long long handedNs = steadyNanoseconds();
    modbus_reply(ctx, request, length, map);
    if (stamped) std::printf(" tx=%lld\n", handedNs);
    if (options.log) logStored(ctx, request, length, map);
    return true;
}

int runTcp(const Options &options, modbus_mapping_t *map)
{
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", options.tcpPort);
    if (!ctx) return 1;
    modbus_set_slave(ctx, options.slaveId);
    const int server = modbus_tcp_listen(ctx, 8);
    if (server < 0) {
        std::fprintf(stderr, "listen on %d: %s\n", options.tcpPort, modbus_strerror(errno));
        modbus_free(ctx);
        return 1;
    }
    modbus_set_indication_timeout(ctx, 1, 0); // a half-sent request must not hang the loop
    std::printf("READY\n");

    std::vector<int> clients;
    while (!stopRequested) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(server, &readable);
        int highest = server;
        for (int client : clients) {
            FD_SET(client, &readable);
            highest = std::max(highest, client);
        }
        timeval wait{0, 200000}; // lets SIGTERM end the loop even when nobody talks
        if (select(highest + 1, &readable, nullptr, nullptr, &wait) <= 0) continue;

        if (FD_ISSET(server, &readable)) {
            int listening = server;
            const int client = modbus_tcp_accept(ctx, &listening);
            if (client >= 0) clients.push_back(client);
        }
        for (auto it = clients.begin(); it != clients.end();) {
            if (FD_ISSET(*it, &readable)) {
                modbus_set_socket(ctx, *it);
                if (!serveOne(ctx, map, options)) {
                    close(*it);
                    it = clients.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }
    for (int client : clients) close(client);
    close(server);
    modbus_set_socket(ctx, -1);
    modbus_free(ctx);
    return 0;
}

int runRtu(const Options &options, modbus_mapping_t *map)
{
    modbus_t *ctx = modbus_new_rtu(options.device.c_str(), options.baud, 'N', 8, 1);
    if (!ctx) return 1;
    modbus_set_slave(ctx, options.slaveId);
    if (modbus_connect(ctx) < 0) {
        std::fprintf(stderr, "open %s: %s\n", options.device.c_str(), modbus_strerror(errno));
        modbus_free(ctx);
        return 1;
    }
    modbus_flush(ctx); // a pseudo-terminal keeps bytes from an earlier user
    // A bounded wait for each request, so the stop flag is seen.
    modbus_set_indication_timeout(ctx, 0, 200000);
    std::printf("READY\n");
    while (!stopRequested) {
        if (!serveOne(ctx, map, options)) usleep(50000); // line gone (socat ended): do not spin
    }
    modbus_close(ctx);
    modbus_free(ctx);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s --tcp PORT | --rtu DEVICE [--baud B] [--slave ID] [--silent] [--log] [--delay MS] [--count-reads]"
                     " [--line-baud B [--turnaround MS]]\n",
                     argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    modbus_mapping_t *map = newMapping(options);
    if (!map) return 1;
    const int rc = options.tcpPort > 0 ? runTcp(options, map) : runRtu(options, map);
    modbus_mapping_free(map);
    return rc;
}
