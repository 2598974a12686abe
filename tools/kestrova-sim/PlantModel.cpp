#include "tools/kestrova-sim/PlantModel.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Stores the value's words from the most significant one on, from register `first` up.
void storeWords(modbus_mapping_t &mapping, int first, uint64_t value, int wordCount)
{
    for (int i = 0; i < wordCount; ++i)
        mapping.tab_registers[first + i] = static_cast<uint16_t>(value >> (16 * (wordCount - 1 - i)));
}

uint16_t bytesSwapped(uint16_t word)
{
    return static_cast<uint16_t>(word << 8 | word >> 8);
}

} // namespace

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
    storeWords(mapping, PressureRegister, pressureBits, 2);
    mapping.tab_registers[LowWordFirstPressureRegister] = static_cast<uint16_t>(pressureBits & 0xFFFF);
    mapping.tab_registers[LowWordFirstPressureRegister + 1] = static_cast<uint16_t>(pressureBits >> 16);

    const float flow = 12.5f + 2.5f * static_cast<float>(std::sin(secondsSinceStart / 11.0));
    storeWords(mapping, ByteSwappedFlowRegister, std::bit_cast<uint32_t>(flow), 2);
    for (int i = 0; i < 2; ++i)
        mapping.tab_registers[ByteSwappedFlowRegister + i] = bytesSwapped(mapping.tab_registers[ByteSwappedFlowRegister + i]);

    storeWords(mapping, EnergyRegister, EnergyStart + static_cast<uint64_t>(secondsSinceStart), 4);

    // The tank fills and empties once a minute, between 0.5 and 4.5 m.
    const double levelMetres = 2.5 + 2.0 * std::sin(2 * std::numbers::pi * secondsSinceStart / 60.0);
    const double countsPerMetre = (LevelCountAt20mA - LevelCountAt4mA) / 5.0;
    mapping.tab_registers[LevelCountRegister] =
        static_cast<uint16_t>(std::lround(LevelCountAt4mA + levelMetres * countsPerMetre));

    const auto wholeSeconds = static_cast<long>(secondsSinceStart);
    mapping.tab_input_bits[0] = static_cast<uint8_t>(wholeSeconds / 5 % 2); // pump: 5 s on, 5 s off
    mapping.tab_input_bits[1] = static_cast<uint8_t>(levelMetres > 4.0);   // high level
    mapping.tab_input_bits[2] = 1;                                          // power present
    mapping.tab_input_bits[3] = 0;                                          // door closed

    const auto counter = static_cast<uint32_t>(CounterStart + static_cast<uint32_t>(secondsSinceStart));
    mapping.tab_registers[CounterRegister] = static_cast<uint16_t>(counter >> 16);
    mapping.tab_registers[CounterRegister + 1] = static_cast<uint16_t>(counter & 0xFFFF);
    mapping.tab_registers[SwappedCounterRegister] = static_cast<uint16_t>(counter & 0xFFFF);
    mapping.tab_registers[SwappedCounterRegister + 1] = static_cast<uint16_t>(counter >> 16);

    mapping.tab_bits[0] = static_cast<uint8_t>(static_cast<long>(secondsSinceStart) % 2);
}
