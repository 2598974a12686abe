#pragma once

#include <modbus.h>

#include <random>

// Moves the simulated plant's registers: temperature, pressure, counters, a
// tank level (also as the raw count of a 4-20 mA input), a flow, a toggling
// coil and a few discrete inputs, all derived from the time since start.
class PlantModel {
public:
    static constexpr int TemperatureRegister = 0;
    static constexpr int PressureRegister = 2;
    static constexpr int CounterRegister = 4;
    static constexpr int SwappedCounterRegister = 6;
    static constexpr int SetpointRegister = 10;
    static constexpr int LowWordFirstPressureRegister = 12; // the pressure as RF32
    static constexpr int ByteSwappedFlowRegister = 16;      // F32 with the bytes of each register swapped
    static constexpr int EnergyRegister = 20;               // UL64, high word first
    static constexpr int LevelCountRegister = 24;           // U16, raw count of a 4-20 mA input
    static constexpr int RegisterCount = 32;
    static constexpr int CoilCount = 16;
    static constexpr int DiscreteInputCount = 8;
    static constexpr int InitialSetpoint = 100;
    static constexpr unsigned CounterStart = 65530; // crosses into the high word within seconds
    // Past 2^53 within seconds: from there on a double cannot hold every count.
    static constexpr unsigned long long EnergyStart = 9007199254740985ULL;
    // The level transmitter: 0 to 5 m as 4 to 20 mA, counted in microamperes.
    static constexpr int LevelCountAt4mA = 4000;
    static constexpr int LevelCountAt20mA = 20000;

    // Writes the initial setpoint and the values at time 0.
    explicit PlantModel(modbus_mapping_t &mapping);

    void update(double secondsSinceStart);

private:
    modbus_mapping_t &mapping;
    std::mt19937 noise;
};
