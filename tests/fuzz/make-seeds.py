#!/usr/bin/env python3
"""Writes the binary seed inputs of the dBase fuzzers into corpus/.

Run once by hand after a change to the seeds; the output is committed. The
tables are written byte by byte here, not by our own engine, so that the
seeds also hold forms the engine never writes (FoxPro and level-7 binary
fields, deleted rows, asterisk-filled numbers).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
# Keep in step with kSolutionSeparator in ImportExchange.h.
IMPORT_SEPARATOR = b"--SOLUC--"


def dbf(fields, rows, version=0x03, deleted=(), count=None, level7=False, tail=b"\x1a"):
    """fields: (name, type, length, decimals); rows: lists of raw bytes per field.

    dBase III/IV and FoxPro: 32-byte header and descriptors, the name in bytes
    0-10, the type at 11, the length at 16 and the decimals at 17. Level 7: a
    68-byte header with the language driver's name in bytes 32-63, and
    48-byte descriptors with the name in bytes 0-31, the type at 32, the
    length at 33 and the decimals at 34.
    """
    fixed = 68 if level7 else 32
    size = 48 if level7 else 32
    type_at, length_at, decimals_at = (32, 33, 34) if level7 else (11, 16, 17)
    header_len = fixed + size * len(fields) + 1
    record_len = 1 + sum(f[2] for f in fields)
    nrows = len(rows) if count is None else count
    head = bytearray(fixed)
    head[0] = version
    head[1:4] = bytes([125, 1, 15])
    struct.pack_into("<IHH", head, 4, nrows, header_len, record_len)
    head[29] = 0x57
    if level7:
        head[32:40] = b"DBWINUS0"
    for name, ftype, length, decimals in fields:
        d = bytearray(size)
        d[0:len(name)] = name.encode()
        d[type_at] = ord(ftype)
        d[length_at] = length
        d[decimals_at] = decimals
        head += d
    head += b"\x0d"
    body = bytearray()
    for i, row in enumerate(rows):
        body += b"*" if i in deleted else b" "
        for (name, ftype, length, decimals), value in zip(fields, row):
            if isinstance(value, str):
                value = value.encode("cp1252")
            if ftype in "NF" and len(value) < length:
                value = value.rjust(length)
            body += value[:length].ljust(length, b" ")
    return bytes(head) + bytes(body) + tail


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


DAY_HOURS = [("DIHO", "C", 10, 0), ("CODDIHO", "C", 10, 0), ("DIA", "C", 20, 0),
             ("TEXTODIA", "C", 20, 0), ("HORA", "C", 8, 0), ("HORADESDE", "C", 8, 0),
             ("HORAHASTA", "C", 8, 0), ("MINUTOS", "C", 8, 0)]
SOLUTION = [("CODGRUPO", "C", 4, 0), ("PROF", "C", 4, 0), ("ASIG", "C", 4, 0),
            ("AULA", "C", 4, 0), ("DIA", "N", 11, 0), ("HORA", "N", 20, 6),
            ("SESIONES", "N", 20, 6)]


def day_hours(rows):
    return dbf(DAY_HOURS, [["", "", d, t, h, b, e, ""] for d, t, h, b, e in rows])


def solution(rows, fields=SOLUTION):
    return dbf(fields, rows)


def main():
    plain = [("NOMBRE", "C", 10, 0), ("IMPORTE", "N", 8, 2), ("ACTIVO", "L", 1, 0),
             ("FECHA", "D", 8, 0)]
    write("fuzz_dbf_reader", "dbase3.dbf", dbf(plain, [
        ["Mar\xeda", "12.50", "T", "20240131"],
        ["borrada", "-3", "F", "        "],
        ["", "", "?", "2024"],
    ], deleted={1}))
    write("fuzz_dbf_reader", "numbers.dbf", dbf([("N", "N", 20, 6), ("C", "C", 12, 0)], [
        ["**********", "2147483648"],
        ["1e5", " -12"],
        ["abc", "+7"],
        ["99999999999999999999", "1,5"],
        ["-0", "0x10"],
    ]))
    write("fuzz_dbf_reader", "foxpro.dbf", dbf(
        [("ENTERO", "I", 4, 0), ("REAL", "B", 8, 0), ("MONEDA", "Y", 8, 0), ("TEXTO", "C", 5, 0)],
        [[struct.pack("<i", -7), struct.pack("<d", 2.5), struct.pack("<q", 123456), "abc"],
         [struct.pack("<i", 2**31 - 1), struct.pack("<d", float("nan")), b"\0" * 8, b"x\0\0"]],
        version=0x30))

    def dbase7_int(v):
        return struct.pack(">I", (v & 0xFFFFFFFF) ^ 0x80000000)

    def dbase7_double(v):
        bits = struct.unpack(">Q", struct.pack(">d", v))[0]
        bits = bits ^ 0x8000000000000000 if v >= 0 else ~bits & 0xFFFFFFFFFFFFFFFF
        return struct.pack(">Q", bits)

    write("fuzz_dbf_reader", "level7.dbf", dbf(
        [("ENTERO", "I", 4, 0), ("AUTO", "+", 4, 0), ("DOBLE", "O", 8, 0), ("TEXTO", "C", 6, 0)],
        [[dbase7_int(-5), dbase7_int(1), dbase7_double(-1.25), "uno"],
         [dbase7_int(3000000), dbase7_int(2), dbase7_double(1e300), "dos"]],
        version=0x04, level7=True))
    write("fuzz_dbf_reader", "truncated.dbf", dbf(plain, [["a", "1", "T", "20240101"]], count=4))
    write("fuzz_dbf_reader", "empty.dbf", dbf(plain, [], tail=b""))
    write("fuzz_dbf_reader", "soluc.dbf", solution([
        ["1EA", "MA", "MAT1", "AR", "1", "3", "0.5"],
        ["2BC", "JP", "FIS", "", "2", "2.5", "1"],
    ]))

    week = day_hours([("1", "Lunes", "1", "8:00", "8:55"), ("1", "Lunes", "2", "9:00", "9:55"),
                      ("2", "Martes", "1", "8:00", "855"), ("01", "Falso", "1", "7:00", "7:55"),
                      ("3", "Mi\xe9rcoles", "40", "", "")])
    lessons = solution([
        ["1EA", "MA", "MAT1", "AR", "1", "3", "0.5"],
        ["2BC", "JP", "FIS", "AR1", "2", "1", "1"],
        ["9ZZ", "ZZ", "MAT1", "B12", "3", "2.5", "1"],
        ["1EA", "MA", "MAT1", "", "0", "1", "1"],
    ])
    write("fuzz_import", "week.bin", week + IMPORT_SEPARATOR + lessons)
    write("fuzz_import", "unknown-subject.bin", day_hours([("1", "Lunes", "1", "8:00", "8:55")]) +
          IMPORT_SEPARATOR + solution([["1EA", "MA", "QQQ", "AR", "1", "1", "1"]]))
    write("fuzz_import", "empty.bin", day_hours([]) + IMPORT_SEPARATOR + solution([]))
    # SOLUC with its numbers written as text, and no DIA column at all.
    text_fields = [("CODGRUPO", "C", 4, 0), ("PROF", "C", 4, 0), ("ASIG", "C", 4, 0),
                   ("AULA", "C", 4, 0), ("DIA", "C", 3, 0), ("HORA", "C", 5, 0),
                   ("SESIONES", "C", 5, 0)]
    write("fuzz_import", "text-numbers.bin", week + IMPORT_SEPARATOR + solution(
        [["1EA", "MA", "FIS", "AR", "5", "2,5", "0.5"], ["1EA", "MA", "FIS", "AR", "x", "1", "1"]],
        text_fields))
    write("fuzz_import", "no-dia.bin", week + IMPORT_SEPARATOR + dbf(
        [("ASIG", "C", 4, 0)], [["MAT1"]]))


if __name__ == "__main__":
    main()
