"""Smoke test of kestrova-sim: starts it over Modbus TCP and over RTU on a socat
pseudo-terminal pair, reads the plant and writes the setpoint. Bounded in time."""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from pymodbus.client import ModbusSerialClient, ModbusTcpClient
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.payload import BinaryPayloadDecoder
from pymodbus.constants import Endian

SIM = sys.argv[1]
DEADLINE = 10.0  # seconds to wait for a peer to come up


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(check):
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        if check():
            return True
        time.sleep(0.1)
    return False


def check_plant(client, slave):
    temperature = client.read_holding_registers(0, 1, slave=slave)
    assert not temperature.isError(), temperature
    assert 225 <= temperature.registers[0] <= 245, temperature.registers

    words = client.read_holding_registers(2, 6, slave=slave)
    assert not words.isError(), words
    pressure = BinaryPayloadDecoder.fromRegisters(words.registers[0:2], byteorder=Endian.Big,
                                                  wordorder=Endian.Big).decode_32bit_float()
    assert 1.0 < pressure < 1.03, pressure
    counter = (words.registers[2] << 16) | words.registers[3]
    swapped = (words.registers[5] << 16) | words.registers[4]
    assert abs(counter - swapped) <= 1 and counter >= 65530, words.registers

    more = client.read_holding_registers(12, 13, slave=slave)
    assert not more.isError(), more
    regs = more.registers
    swapped_pressure = BinaryPayloadDecoder.fromRegisters(regs[0:2], byteorder=Endian.Big,
                                                          wordorder=Endian.Little).decode_32bit_float()
    assert 1.0 < swapped_pressure < 1.03, swapped_pressure
    flow = BinaryPayloadDecoder.fromRegisters(regs[4:6], byteorder=Endian.Little,
                                              wordorder=Endian.Big).decode_32bit_float()
    assert 10.0 <= flow <= 15.0, flow
    energy = (regs[8] << 48) | (regs[9] << 32) | (regs[10] << 16) | regs[11]
    assert energy >= 9007199254740985, regs[8:12]
    assert 4000 <= regs[12] <= 20000, regs[12]
    inputs = client.read_discrete_inputs(0, 4, slave=slave)
    assert not inputs.isError(), inputs
    assert inputs.bits[2] and not inputs.bits[3], inputs.bits

    setpoint = client.read_holding_registers(10, 1, slave=slave)
    assert setpoint.registers == [100], setpoint.registers
    written = client.write_register(10, 1234, slave=slave)
    assert not written.isError(), written
    assert client.read_holding_registers(10, 1, slave=slave).registers == [1234]


def stop(process):
    process.send_signal(signal.SIGTERM)
    output, _ = process.communicate(timeout=DEADLINE)
    assert process.returncode == 0, process.returncode
    assert "setpoint (holding 10) written: 1234" in output, output


def tcp_case():
    port = free_port()
    sim = subprocess.Popen([SIM, "--port", str(port)], stdout=subprocess.PIPE, text=True)
    try:
        clients = [ModbusTcpClient("127.0.0.1", port=port, timeout=2) for _ in range(2)]
        assert wait_until(clients[0].connect), "simulator did not listen"
        assert clients[1].connect()
        check_plant(clients[0], 1)
        # A second client at the same time, with another unit id.
        assert 225 <= clients[1].read_holding_registers(0, 1, slave=7).registers[0] <= 245
        for client in clients:
            client.close()
        stop(sim)
    finally:
        if sim.poll() is None:
            sim.kill()


def rtu_case():
    folder = tempfile.mkdtemp()
    simulator_end = os.path.join(folder, "sim")
    client_end = os.path.join(folder, "client")
    pair = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + simulator_end,
                             "pty,raw,echo=0,link=" + client_end])
    sim = None
    try:
        assert wait_until(lambda: os.path.exists(simulator_end) and os.path.exists(client_end))
        sim = subprocess.Popen([SIM, "--rtu", simulator_end, "--baud", "19200", "--slave", "3"],
                               stdout=subprocess.PIPE, text=True)
        client = ModbusSerialClient(client_end, framer=ModbusRtuFramer, baudrate=19200, timeout=1)
        assert client.connect()
        assert wait_until(lambda: not client.read_holding_registers(0, 1, slave=3).isError())
        check_plant(client, 3)
        client.close()
        stop(sim)
    finally:
        if sim is not None and sim.poll() is None:
            sim.kill()
        pair.terminate()
        pair.wait(timeout=DEADLINE)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    tcp_case()
    rtu_case()
    print("kestrova-sim smoke test passed")
