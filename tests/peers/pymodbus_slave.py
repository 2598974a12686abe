#!/usr/bin/python3
"""A pymodbus slave serving the same fixed table as kestrova-test-slave
(PeerRegisterMap.h), for the Modbus ASCII and RTU-over-TCP forms that
libmodbus does not speak.

  /usr/bin/python3 pymodbus_slave.py --framer ascii|rtu|socket
      (--tcp PORT | --serial DEVICE [--baud B]) [--slave ID] [--log]
      [--silent] [--delay MS]

Prints READY once it serves, "fc=.. addr=.. count=.." per request with --log,
and ends on SIGTERM or SIGINT.
"""
import argparse
import asyncio
import logging
import signal
import struct
import sys
import time

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.framer.ascii_framer import ModbusAsciiFramer
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.framer.socket_framer import ModbusSocketFramer
from pymodbus.server.async_io import ModbusSerialServer, ModbusTcpServer

EDGE_BASE = 100
# The edge values (PeerRegisterMap.h): (registers, bits), each stored in four
# orders: high word first, low word first, and both with each register's bytes swapped.
EDGE_PATTERNS = (
    [(1, v) for v in (0x0000, 0xFFFF, 0x8000, 0x7FFF, 0x1234)]
    + [(2, v) for v in (0x00000000, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x12345678, 0x7FC00000,
                        0x7F800000, 0xFF800000, 0x00000001, 0x007FFFFF, 0x7F7FFFFF, 0xFF7FFFFF,
                        0xBFC00000)]
    + [(4, v) for v in (0x0000000000000000, 0xFFFFFFFFFFFFFFFF, 0x8000000000000000,
                        0x7FFFFFFFFFFFFFFF, 0x0123456789ABCDEF, 0x7FF8000000000000,
                        0x7FF0000000000000, 0xFFF0000000000000, 0x0000000000000001,
                        0x000FFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF, 0xFFEFFFFFFFFFFFFF,
                        0xBFF8000000000000)])
TABLE_SIZE = EDGE_BASE + sum(4 * count for count, _ in EDGE_PATTERNS)
COIL_PATTERN = 0x35AC
DISCRETE_PATTERN = 0xC3A5
HOLDING_FILL_BASE = 1000
INPUT_FILL_BASE = 3000

FRAMERS = {"ascii": ModbusAsciiFramer, "rtu": ModbusRtuFramer, "socket": ModbusSocketFramer}


def words(value32):
    return [(value32 >> 16) & 0xFFFF, value32 & 0xFFFF]


def edge_registers():
    values = []
    for count, bits in EDGE_PATTERNS:
        high_first = [(bits >> (16 * (count - 1 - i))) & 0xFFFF for i in range(count)]
        for order in (high_first, list(reversed(high_first))):
            values += order
        for order in (high_first, list(reversed(high_first))):
            values += [((w << 8) | (w >> 8)) & 0xFFFF for w in order]
    return values


def holding_registers():
    values = [(HOLDING_FILL_BASE + i) & 0xFFFF for i in range(EDGE_BASE)] + edge_registers()
    f32 = struct.unpack(">I", struct.pack(">f", 1.5))[0]
    values[0] = 235
    values[1] = 0xFFFF
    values[2:4] = words(f32)
    values[4:6] = words(0x00012345)
    values[6:8] = list(reversed(words(0x00012345)))
    values[8:10] = words(0xFFFFFFFE)
    values[10] = 235
    values[12:14] = list(reversed(words(f32)))
    return values


def input_registers():
    values = [(INPUT_FILL_BASE + i) & 0xFFFF for i in range(TABLE_SIZE)]
    values[0] = 0x8000
    values[1] = 0x7FFF
    values[2:4] = words(struct.unpack(">I", struct.pack(">f", -2.25))[0])
    return values


def bits(pattern):
    return [bool((pattern >> (i % 16)) & 1) for i in range(TABLE_SIZE)]


class LoggingSlaveContext(ModbusSlaveContext):
    """Reports each request the way kestrova-test-slave does."""

    def __init__(self, log, **kwargs):
        super().__init__(**kwargs)
        self.log = log

    def validate(self, fc_as_hex, address, count=1):
        if self.log and fc_as_hex not in (5, 6):
            print(f"fc={fc_as_hex} addr={address} count={count}", flush=True)
        return super().validate(fc_as_hex, address, count)

    def setValues(self, fc_as_hex, address, values):
        if self.log and fc_as_hex in (5, 6):
            print(f"fc={fc_as_hex} addr={address} value={int(values[0])}", flush=True)
        super().setValues(fc_as_hex, address, values)
        # What the table holds there now, as the libmodbus peer reports it.
        if self.log and fc_as_hex == 16:
            stored = super().getValues(3, address, len(values))
            print(f"stored fc=16 addr={address} regs=" + ",".join(f"{v:04X}" for v in stored), flush=True)
        elif self.log and fc_as_hex == 5:
            print(f"stored fc=5 addr={address} coil={int(super().getValues(1, address, 1)[0])}", flush=True)


def make_context(args):
    # zero_mode: request address 0 is the first entry of each table.
    slave = LoggingSlaveContext(
        args.log,
        co=ModbusSequentialDataBlock(0, bits(COIL_PATTERN)),
        di=ModbusSequentialDataBlock(0, bits(DISCRETE_PATTERN)),
        hr=ModbusSequentialDataBlock(0, holding_registers()),
        ir=ModbusSequentialDataBlock(0, input_registers()),
        zero_mode=True)
    return ModbusServerContext(slaves={args.slave: slave}, single=False)


def make_manipulator(args):
    def manipulate(response):
        if args.delay > 0:
            time.sleep(args.delay / 1000.0)
        if args.silent:
            response.should_respond = False
        return response, False
    return manipulate


async def serve(args):
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for signum in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(signum, stop.set)

    options = dict(framer=FRAMERS[args.framer], ignore_missing_slaves=True,
                   response_manipulator=make_manipulator(args))
    if args.tcp:
        server = ModbusTcpServer(make_context(args), address=("127.0.0.1", args.tcp),
                                 allow_reuse_address=True, **options)
        task = asyncio.create_task(server.serve_forever())
        await asyncio.wait({task, server.serving}, return_when=asyncio.FIRST_COMPLETED)
        if not server.serving.done():
            task.result()  # re-raises the bind error
    else:
        server = ModbusSerialServer(make_context(args), port=args.serial, baudrate=args.baud, **options)
        await server.start()
        if server.transport is None:
            raise OSError(f"cannot open {args.serial}")
        task = None

    print("READY", flush=True)
    await stop.wait()
    await server.shutdown()
    if task is not None:
        task.cancel()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--framer", choices=sorted(FRAMERS), required=True)
    transport = parser.add_mutually_exclusive_group(required=True)
    transport.add_argument("--tcp", type=int, metavar="PORT")
    transport.add_argument("--serial", metavar="DEVICE")
    parser.add_argument("--baud", type=int, default=19200)
    parser.add_argument("--slave", type=int, default=1)
    parser.add_argument("--log", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--delay", type=int, default=0, metavar="MS")
    args = parser.parse_args()
    # pymodbus logs every exception answer it sends; the tests expect those.
    logging.getLogger("pymodbus").setLevel(logging.CRITICAL)
    try:
        asyncio.run(serve(args))
    except (OSError, ValueError) as exc:
        print(f"pymodbus_slave: {exc}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
