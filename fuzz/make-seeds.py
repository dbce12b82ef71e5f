#!/usr/bin/env python3
"""Seed inputs that the sample data has no example of, written into CORPUS/<target>/."""
import os
import struct
import sys

corpus = sys.argv[1]


def put(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# "Game.ini" as a first run writes it: the default bytes, pad map 0 and volume steps 10.
ini = bytearray(40)
ini[1], ini[3], ini[4] = 1, 1, 1
ini[5:9] = struct.pack("<f", 1e-6)
ini[13], ini[16], ini[17], ini[19], ini[21], ini[22], ini[23] = 1, 1, 1, 1, 1, 1, 1
ini[34], ini[35] = 10, 10
put("game_ini", "seed-default.ini", bytes(ini))

# A save on map 900 with a party of five at level 5, some items and spells.
save = bytearray(65536)
for c in range(48):
    at = 608 * c
    save[at] = 5
    struct.pack_into("<i", save, at + 1, 40)
    struct.pack_into("<i", save, at + 9, 30)
    save[at + 21:at + 25] = bytes([3, 2, 4, 1])
    struct.pack_into("<i", save, at + 37, 1)
    struct.pack_into("<i", save, at + 66, 2)
    struct.pack_into("<ii", save, at + 70, 17, 30)
for e in range(10):
    struct.pack_into("<i", save, 29184 + 4 * e, e + 1)
    save[30396 + e] = 3
struct.pack_into("<iiii", save, 30699, 10, 900, 7, 9)
save[30715:30720] = bytes([40, 41, 42, 44, 43])
struct.pack_into("<iI", save, 30768, 500, 123456)
put("save_file", "seed-newgame.dat", bytes(save))
put("save_file", "seed-short.dat", bytes(save[:30800]))


def wav(tag, channels, rate, bits, frames, extra=b""):
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)
    if tag != 1:
        fmt += struct.pack("<H", len(extra)) + extra
    data = bytes((i * 7) & 0xFF for i in range(frames * block))
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"LIST" + struct.pack("<I", 4) + b"INFO"
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


put("wav", "seed-pcm.wav", wav(1, 2, 44100, 16, 600))
put("wav", "seed-extensible.wav", wav(0xFFFE, 2, 44100, 16, 100, bytes(22)))
