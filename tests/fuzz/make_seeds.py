#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/ from the replay files in
tests/data (answers of the simulated analyser) and a few hand-made scripts:

    tests/fuzz/make_seeds.py

The files are kept in the repository; run this again only to change them on purpose. Inputs
that the targets read through libFuzzer's FuzzedDataProvider are laid out the way it reads
them: byte strings from the front, numbers from the back (the last byte first).
"""
import pathlib
import shutil

HERE = pathlib.Path(__file__).resolve().parent
DATA = HERE.parent / "data"
CORPUS = HERE / "corpus"


def replay_answers(name):
    """Command word -> answers (bytes) of a replay file, the notifications joined."""
    answers = {}
    for line in (DATA / name).read_text(encoding="ascii").splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        word, _, rest = line.partition(" ")
        data = b"" if rest.strip() == "none" else bytes(
            int(h, 16) for part in rest.split("|") if part.strip() != "!" for h in part.split())
        answers.setdefault(word, []).append(data)
    return answers


class Provider:
    """Builds an input for FuzzedDataProvider: what the target reads in this order."""

    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()  # in the order consumed; stored reversed at the end

    def integral(self, value, low, high):
        span = high - low
        offset = 0
        count = 0
        while offset < 64 and (span >> offset) > 0:
            offset += 8
            count += 1
        raw = value - low
        for shift in reversed(range(count)):
            self.back.append((raw >> (8 * shift)) & 0xFF)
        return self

    def byte(self, value):
        return self.integral(value, 0, 255)

    def bytes(self, data, max_size):
        self.integral(len(data), 0, max_size)
        self.front += data
        return self

    def utf16(self, text, max_units):
        data = text.encode("utf-16-le", "surrogatepass")
        self.integral(len(data) // 2, 0, max_units)
        self.front += data
        return self

    def result(self):
        return bytes(self.front) + bytes(reversed(self.back))


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def decoder_seeds():
    main = replay_answers("cli_main.replay")["JregisterCMD"]
    events = replay_answers("cli_events.replay")["KrecordCMD"]
    measurements = replay_answers("cli_measurements.replay")["MdataCMD"]
    # The answer, then the locale (the last byte); the archives read the record whose line
    # cannot be written (255: none) before it.
    for i, answer in enumerate(main):
        write("fuzz_osn_decoder", "main%d" % i, answer + bytes([1]))
        write("fuzz_osn_decoder", "main%d-short" % i, answer[:50] + bytes([0]))
    for target, answers in (("fuzz_alarm_decoder", events),
                            ("fuzz_arhiv_decoder", measurements)):
        for i, answer in enumerate(answers):
            write(target, "block%d" % i, answer + bytes([255, 1]))
            write(target, "block%d-refused" % i, answer + bytes([3, 0]))
            write(target, "block%d-cut" % i, answer[:len(answer) // 2] + bytes([255, 3]))


# Steps of the engine target.
COMMAND, CHUNK, BIG_CHUNK, ERROR_CHUNK, ADVANCE, LINK_LOST, LINK_UP, STOP, VERDICT, WAKE, ANSWER = \
    range(11)
GAPS = [1, 9, 10, 11, 299, 300, 301, 999, 1000, 1001, 4999, 5000, 5001]


class Script(Provider):
    """A run of the engine: first the read mode (fast or not, and the settle time), then steps."""

    def __init__(self, fast=False, settle=20):
        super().__init__()
        self.byte(1 if fast else 0).integral(settle, 0, 300)

    def step(self, kind):
        return self.integral(kind, 0, 10)

    def command(self, index):
        return self.step(COMMAND).integral(index, 0, 2)

    def advance(self, ms):
        return self.step(ADVANCE).integral(GAPS.index(ms), 0, len(GAPS) + 1)

    def answer(self, data, size=20, gap=5):
        self.step(ANSWER).bytes(data, 300)
        return self.integral(size, 1, 25).integral(gap, 0, 30)


def engine_seeds():
    main = replay_answers("cli_main.replay")["JregisterCMD"][0]
    events = replay_answers("cli_events.replay")["KrecordCMD"]
    measurements = replay_answers("cli_measurements.replay")["MdataCMD"]

    s = Script().command(0).advance(10).advance(10).answer(main).advance(301)
    write("fuzz_exchange_engine", "main-data", s.result())

    s = Script().command(1).advance(10).advance(10)
    for block in events:
        s.answer(block).advance(301).advance(10).advance(10)
    write("fuzz_exchange_engine", "event-archive", s.result())

    s = Script().command(2).advance(10).advance(10).answer(measurements[0]).step(STOP)
    s.advance(301)
    write("fuzz_exchange_engine", "measurements-stopped", s.result())

    s = Script().command(1).advance(10).advance(10).answer(events[0][:100]).step(LINK_LOST)
    s.step(LINK_UP).advance(1001)
    write("fuzz_exchange_engine", "link-lost", s.result())

    s = Script().command(0).advance(10).advance(10).step(BIG_CHUNK).integral(3, 0, 5).byte(0x5A)
    s.step(ERROR_CHUNK).bytes(b"\x01\x02", 20).integral(1, 1, 255).advance(301)
    write("fuzz_exchange_engine", "oversized-and-error", s.result())

    s = Script().command(2).advance(10).advance(4999).advance(1).step(VERDICT).integral(1, 0, 3)
    s.command(1).advance(5001)
    write("fuzz_exchange_engine", "windows-and-verdicts", s.result())

    s = Script(fast=True).command(0).advance(10).advance(10).answer(main).advance(10).advance(11)
    s.command(1).advance(10).advance(10)
    for block in events:
        s.answer(block).advance(10).advance(11)
    write("fuzz_exchange_engine", "fast-main-and-events", s.result())

    s = Script(fast=True, settle=0).command(2).advance(10).advance(10)
    s.answer(measurements[0], 244, 0).answer(b"\x5a", 1, 0).advance(301)
    write("fuzz_exchange_engine", "fast-trailing-byte", s.result())


def replay_seeds():
    for path in sorted(DATA.glob("*.replay")):
        write("fuzz_replay_script", path.stem, path.read_bytes())
    write("fuzz_replay_script", "marks",
          b"\xef\xbb\xbf# all forms\r\nJregisterCMD none\n  KrecordCMD 03 | ! |0a 0B\n"
          b"MdataCMD\t03 00 09 1F 4D 00 00 00\n")
    write("fuzz_replay_script", "refused", b"# ok\nMdataCMD 03 00\nKrecordCMD 03 || 04\n")


def csv_seeds():
    # kind, locale, date (Julian day), time, device, created text, records of cells.
    for kind, columns in ((1, 5), (0, 14)):
        p = Provider().byte(kind).byte(1)
        p.integral(2461019, -(1 << 63), (1 << 63) - 1).integral(47265000, 0, 86399999)
        p.utf16("ZUV-0815", 300).utf16("09.12.2025 13:07:45", 40).integral(2, 0, 3)
        for record in range(2):
            for c in range(columns):
                p.utf16(["12", "Сработал 1 Порог", "CO", "15 . 03 . 24", "09 : 05 : 00"][c % 5],
                        12)
        write("fuzz_archive_csv", "records-%d" % kind, p.result())
    p = Provider().byte(1).byte(2)
    p.integral(2461019, -(1 << 63), (1 << 63) - 1).integral(0, 0, 86399999)
    p.utf16("../../etc/x\u0000\ud800", 300).utf16("€ё中\U0001F600", 40).integral(0, 0, 3)
    write("fuzz_archive_csv", "unsafe-name", p.result())


def snapshot_seed(target):
    """A snapshot like the tables after a read: heading texts, a few cells."""
    p = Provider().integral(2, 0, 7)
    tables = [
        [["Параметр", "Значение"], ["Идентификатор", "01020304"]],
        [["Параметр", "   Канал 1"], ["Определяемый компонент", "CO"]],
        [["Номер события", "       Тип события"], ["1", "Сработал 1 Порог"]],
        [["N", " Дата "], ["1", "15 . 03 . 24"]],
    ]
    for grid in tables:
        p.integral(len(grid[0]), 0, 6).integral(len(grid), 0, 4)
        for row in grid:
            for text in row:
                p.integral(1, 0, 15).utf16(text, 12)
    for text in ("ZUV-0815", "Иванов", "инженер", "ОТК"):
        p.integral(1, 0, 15).utf16(text, 12)
    p.integral(2461019, 0, 5373484).integral(47265000, 0, 86399999).byte(1)
    write(target, "tables", p.result())


def main():
    for folder in CORPUS.glob("*"):
        shutil.rmtree(folder)
    decoder_seeds()
    engine_seeds()
    replay_seeds()
    csv_seeds()
    snapshot_seed("fuzz_workbook")
    snapshot_seed("fuzz_report")


if __name__ == "__main__":
    main()
