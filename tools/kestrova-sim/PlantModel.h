#pragma once

#include <modbus.h>

#include <random>

// Moves the simulated plant's registers: temperature, pressure, a counter and a
// toggling coil, all derived from the time since start.
class PlantModel {
public:
    static constexpr int TemperatureRegister = 0;
    static constexpr int PressureRegister = 2;
    static constexpr int CounterRegister = 4;
    static constexpr int SwappedCounterRegister = 6;
    static constexpr int SetpointRegister = 10;
    static constexpr int RegisterCount = 16;
    static constexpr int CoilCount = 16;
    static constexpr int InitialSetpoint = 100;
    static constexpr unsigned CounterStart = 65530; // crosses into the high word within seconds

    // Writes the initial setpoint and the values at time 0.
    explicit PlantModel(modbus_mapping_t &mapping);

    void update(double secondsSinceStart);

private:
    modbus_mapping_t &mapping;
    std::mt19937 noise;
};
