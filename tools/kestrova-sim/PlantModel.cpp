#include "tools/kestrova-sim/PlantModel.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

PlantModel::PlantModel(modbus_mapping_t &mapping_)
    : mapping(mapping_), noise(std::random_device{}())
{
    mapping.tab_registers[SetpointRegister] = InitialSetpoint;
    update(0);
}

void PlantModel::update(double secondsSinceStart)
{
    std::uniform_int_distribution<int> tenthJitter(-1, 1);
    const double wave = std::sin(2 * std::numbers::pi * secondsSinceStart / 30.0);
    const int temperature = 235 + static_cast<int>(std::lround(2 * wave)) + tenthJitter(noise);
    mapping.tab_registers[TemperatureRegister] = static_cast<uint16_t>(static_cast<int16_t>(temperature));

    std::uniform_real_distribution<float> pressureJitter(-0.0005f, 0.0005f);
    const float pressure = 1.013f + 0.002f * static_cast<float>(std::sin(secondsSinceStart / 7.0)) + pressureJitter(noise);
    const auto pressureBits = std::bit_cast<uint32_t>(pressure);
    mapping.tab_registers[PressureRegister] = static_cast<uint16_t>(pressureBits >> 16);
    mapping.tab_registers[PressureRegister + 1] = static_cast<uint16_t>(pressureBits & 0xFFFF);

    const auto counter = static_cast<uint32_t>(CounterStart + static_cast<uint32_t>(secondsSinceStart));
    mapping.tab_registers[CounterRegister] = static_cast<uint16_t>(counter >> 16);
    mapping.tab_registers[CounterRegister + 1] = static_cast<uint16_t>(counter & 0xFFFF);
    mapping.tab_registers[SwappedCounterRegister] = static_cast<uint16_t>(counter & 0xFFFF);
    mapping.tab_registers[SwappedCounterRegister + 1] = static_cast<uint16_t>(counter >> 16);

    mapping.tab_bits[0] = static_cast<uint8_t>(static_cast<long>(secondsSinceStart) % 2);
}
