#!/usr/bin/python3
"""Writes a replay of a full analyser: the main data of tests/data/cli_main.replay, an event
archive and a five-channel measurement archive of the given sizes, in the blocks an analyser
sends. For timing the read-all command:

    bench/make_large_replay.py 65535 20000 > large.replay
    /usr/bin/time -v build/src/cli/zuvgaz-cli --replay large.replay all --xlsx large.xlsx
"""
import os
import sys


def bcd(value):
    return ((value // 10) << 4) | (value % 10)


def frame(letter, body):
    answer = bytearray([0x03, 0x00, 0x00, 0x1F, ord(letter)]) + body
    answer[2] = (len(answer) - 3) & 0xFF
    return answer


def line(word, answer):
    hexes = [f"{b:02X}" for b in answer]
    # Cut into 20-byte notifications, as the radio delivers them.
    chunks = [" ".join(hexes[i:i + 20]) for i in range(0, len(hexes), 20)]
    return word + " " + " | ".join(chunks)


def stamp(index):
    minutes = index * 5
    days, minutes = divmod(minutes, 24 * 60)
    return [bcd(1 + days % 28), bcd(1 + (days // 28) % 12), bcd(24)], \
        [bcd(minutes // 60), bcd(minutes % 60), 0]


def event_blocks(count):
    for block, first in enumerate(range(0, count + 1, 20)):
        records = bytearray()
        n = min(20, count - first)
        for i in range(first, first + n):
            date, time = stamp(i)
            records += bytes([(i + 1) >> 8, (i + 1) & 0xFF, 1 + i % 19, 19 + i % 5]) \
                + bytes(date) + bytes(time)
        yield line("KrecordCMD", frame("K", bytes([n, block >> 8, block & 0xFF]) + records))
        if n < 20:
            return


def measurement_blocks(count):
    for block, first in enumerate(range(0, count + 1, 10)):
        records = bytearray()
        n = min(10, count - first)
        for i in range(first, first + n):
            date, time = stamp(i)
            groups = bytearray()
            for channel in range(5):
                value = (i * 7 + channel * 13) % 1000
                groups += bytes([19 + channel, 1, 1, value >> 8, value & 0xFF])
            records += bytes([(i + 1) >> 8, (i + 1) & 0xFF, 5]) + groups \
                + bytes(date) + bytes(time)
        yield line("MdataCMD", frame("M", bytes([n, block >> 8, block & 0xFF]) + records))
        if n < 10:
            return


def main():
    events, measurements = int(sys.argv[1]), int(sys.argv[2])
    data = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "cli_main.replay")
    with open(data, encoding="ascii") as main_data:
        for text in main_data:
            if text.startswith("JregisterCMD"):
                print(text.rstrip("\n"))
    for text in event_blocks(events):
        print(text)
    for text in measurement_blocks(measurements):
        print(text)


if __name__ == "__main__":
    main()
