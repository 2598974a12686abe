#include "tools/kestrova-sim/SimServer.h"

#include "tools/kestrova-sim/PlantModel.h"

#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto UpdatePeriod = std::chrono::milliseconds(200);
constexpr long SelectTimeoutUs = 100000; // wakes the loop for plant updates and stop requests
constexpr int ListenBacklog = 8;

struct ContextDeleter {
    void operator()(modbus_t *ctx) const
    {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};
struct MappingDeleter {
    void operator()(modbus_mapping_t *mapping) const { modbus_mapping_free(mapping); }
};
using Context = std::unique_ptr<modbus_t, ContextDeleter>;
using Mapping = std::unique_ptr<modbus_mapping_t, MappingDeleter>;

int readWord(const uint8_t *bytes)
{
    return (bytes[0] << 8) | bytes[1];
}

// Replies to one request and reports writes to the setpoint.
void answer(modbus_t *ctx, const uint8_t *query, int length, modbus_mapping_t &mapping)
{
    modbus_reply(ctx, query, length, &mapping);
    const int pdu = modbus_get_header_length(ctx);
    const int function = query[pdu];
    const int start = readWord(query + pdu + 1);
    const int count = function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS ? readWord(query + pdu + 3) : 1;
    const bool writesSetpoint = (function == MODBUS_FC_WRITE_SINGLE_REGISTER ||
                                 function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS) &&
                                start <= PlantModel::SetpointRegister &&
                                PlantModel::SetpointRegister < start + count;
    if (writesSetpoint)
        std::printf("setpoint (holding %d) written: %u\n", PlantModel::SetpointRegister,
                    mapping.tab_registers[PlantModel::SetpointRegister]);
}

class PlantClock {
public:
    explicit PlantClock(PlantModel &plant_) : plant(plant_), start(Clock::now()), lastUpdate(start) {}

    void updateIfDue()
    {
        const auto now = Clock::now();
        if (now - lastUpdate < UpdatePeriod)
            return;
        lastUpdate = now;
        plant.update(std::chrono::duration<double>(now - start).count());
    }

private:
    PlantModel &plant;
    Clock::time_point start;
    Clock::time_point lastUpdate;
};

// Waits until one of fds is readable, a signal arrives or the timeout passes.
int waitReadable(const std::vector<int> &fds, fd_set &ready)
{
    FD_ZERO(&ready);
    int highest = -1;
    for (int fd : fds) {
        FD_SET(fd, &ready);
        highest = std::max(highest, fd);
    }
    timeval timeout{0, SelectTimeoutUs};
    return select(highest + 1, &ready, nullptr, nullptr, &timeout);
}

void printMap(const char *where)
{
    std::printf("kestrova-sim serving %s\n"
                "  holding 0    temperature S16 x0.1 (about 23.5)\n"
                "  holding 2-3  pressure F32 high word first (about 1.013)\n"
                "  holding 4-5  counter UL32 high word first, +1/s\n"
                "  holding 6-7  counter RUL32 low word first\n"
                "  holding 10   setpoint (initially %d)\n"
                "  coil 0       toggles every second\n",
                where, PlantModel::InitialSetpoint);
}

int serveTcp(const SimOptions &options, modbus_mapping_t &mapping, PlantClock &clock,
             const volatile std::sig_atomic_t &stopRequested)
{
    Context ctx(modbus_new_tcp("127.0.0.1", options.tcpPort));
    if (!ctx) {
        std::fprintf(stderr, "kestrova-sim: %s\n", modbus_strerror(errno));
        return 1;
    }
    const int listener = modbus_tcp_listen(ctx.get(), ListenBacklog);
    if (listener < 0) {
        std::fprintf(stderr, "kestrova-sim: cannot listen on 127.0.0.1:%d: %s\n", options.tcpPort,
                     modbus_strerror(errno));
        return 1;
    }
    modbus_set_indication_timeout(ctx.get(), 1, 0); // a half-sent request cannot hold the loop
    char where[64];
    std::snprintf(where, sizeof where, "Modbus TCP on 127.0.0.1:%d", options.tcpPort);
    printMap(where);

    std::vector<int> clients;
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    while (!stopRequested) {
        clock.updateIfDue();
        std::vector<int> watched = clients;
        watched.push_back(listener);
        fd_set ready;
        if (waitReadable(watched, ready) <= 0)
            continue; // timeout or signal
        if (FD_ISSET(listener, &ready)) {
            const int client = accept(listener, nullptr, nullptr);
            if (client >= 0 && client < FD_SETSIZE) {
                clients.push_back(client);
                std::printf("client connected (%zu open)\n", clients.size());
            } else if (client >= 0) {
                close(client); // select() cannot watch it
            }
        }
        for (auto it = clients.begin(); it != clients.end();) {
            if (!FD_ISSET(*it, &ready)) {
                ++it;
                continue;
            }
            modbus_set_socket(ctx.get(), *it);
            const int length = modbus_receive(ctx.get(), query);
            if (length > 0)
                answer(ctx.get(), query, length, mapping);
            if (length < 0) {
                close(*it);
                it = clients.erase(it);
                std::printf("client disconnected (%zu open)\n", clients.size());
            } else {
                ++it;
            }
        }
        std::fflush(stdout);
    }
    for (int client : clients)
        close(client);
    close(listener);
    modbus_set_socket(ctx.get(), -1);
    return 0;
}

int serveRtu(const SimOptions &options, modbus_mapping_t &mapping, PlantClock &clock,
             const volatile std::sig_atomic_t &stopRequested)
{
    Context ctx(modbus_new_rtu(options.rtuDevice.c_str(), options.baud, 'N', 8, 1));
    if (!ctx || modbus_set_slave(ctx.get(), options.slaveId) != 0 || modbus_connect(ctx.get()) != 0) {
        std::fprintf(stderr, "kestrova-sim: cannot open %s: %s\n", options.rtuDevice.c_str(), modbus_strerror(errno));
        return 1;
    }
    modbus_set_indication_timeout(ctx.get(), 1, 0);
    char where[512];
    std::snprintf(where, sizeof where, "Modbus RTU on %s, %d baud 8N1, slave %d", options.rtuDevice.c_str(),
                  options.baud, options.slaveId);
    printMap(where);
    std::fflush(stdout);

    const int line = modbus_get_socket(ctx.get());
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    while (!stopRequested) {
        clock.updateIfDue();
        fd_set ready;
        if (waitReadable({line}, ready) <= 0)
            continue;
        const int length = modbus_receive(ctx.get(), query);
        if (length > 0)
            answer(ctx.get(), query, length, mapping);
        else if (length < 0)
            modbus_flush(ctx.get()); // garbled frame: start again with the next one
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int runSimServer(const SimOptions &options, const volatile std::sig_atomic_t &stopRequested)
{
    Mapping mapping(modbus_mapping_new(PlantModel::CoilCount, PlantModel::DiscreteInputCount, PlantModel::RegisterCount, 0));
    if (!mapping) {
        std::fprintf(stderr, "kestrova-sim: %s\n", modbus_strerror(errno));
        return 1;
    }
    PlantModel plant(*mapping);
    PlantClock clock(plant);
    const int code = options.rtuDevice.empty() ? serveTcp(options, *mapping, clock, stopRequested)
                                               : serveRtu(options, *mapping, clock, stopRequested);
    std::printf("kestrova-sim stopped\n");
    return code;
}
