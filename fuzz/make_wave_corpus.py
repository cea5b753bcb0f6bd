#!/usr/bin/env python3
"""Writes the seed wave files of the wave reader's fuzzer: tiny files of each
kind the reader meets, a few frames long."""
import math
import pathlib
import struct

OUT = pathlib.Path(__file__).resolve().parent / "wave_corpus"


def chunk(tag: bytes, body: bytes, claimed: int | None = None) -> bytes:
    size = len(body) if claimed is None else claimed
    return tag + struct.pack("<I", size) + body + (b"\0" if len(body) % 2 else b"")


def fmt(channels: int, bits: int, rate: int = 8000, tag: int = 1, extra: bytes = b"") -> bytes:
    block = channels * bits // 8
    return struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits) + extra


def riff(*chunks: bytes) -> bytes:
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def samples(channels: int, bits: int, frames: int = 8) -> bytes:
    out = bytearray()
    for i in range(frames):
        v = math.sin(2 * math.pi * i / frames)
        for _ in range(channels):
            if bits == 8:
                out += struct.pack("<B", 128 + round(100 * v))
            else:
                out += struct.pack("<h", round(20000 * v))
    return bytes(out)


def extensible(channels: int, bits: int) -> bytes:
    # cbSize 22: valid bits, channel mask, and the PCM sub-format's GUID.
    guid = struct.pack("<IHH", 1, 0x0000, 0x0010) + bytes.fromhex("800000aa00389b71")
    extra = struct.pack("<HHI", 22, bits, 3) + guid
    return fmt(channels, bits, tag=0xFFFE, extra=extra)


FILES = {
    "mono16.wav": riff(chunk(b"fmt ", fmt(1, 16)), chunk(b"data", samples(1, 16))),
    "stereo16.wav": riff(chunk(b"fmt ", fmt(2, 16, 48000)), chunk(b"data", samples(2, 16))),
    "mono8.wav": riff(chunk(b"fmt ", fmt(1, 8)), chunk(b"data", samples(1, 8))),
    "stereo8.wav": riff(chunk(b"fmt ", fmt(2, 8, 22050)), chunk(b"data", samples(2, 8))),
    # The data chunk claims more than the file holds.
    "cut_short.wav": riff(chunk(b"fmt ", fmt(1, 16)), chunk(b"data", samples(1, 16, 3), 64)),
    # Odd sizes: a chunk before the format, the format itself, and the data.
    "odd_chunks.wav": riff(chunk(b"junk", b"abc"), chunk(b"fmt ", fmt(1, 8) + b"\0"),
                           chunk(b"LIST", b"INFOISFT\x01\0\0\0x"),
                           chunk(b"data", samples(1, 8, 9))),
    "empty_chunk.wav": riff(chunk(b"fmt ", fmt(2, 16)), chunk(b"fact", b""),
                            chunk(b"data", samples(2, 16, 4))),
    "extensible.wav": riff(chunk(b"fmt ", extensible(2, 16)), chunk(b"data", samples(2, 16))),
}

if __name__ == "__main__":
    OUT.mkdir(exist_ok=True)
    for name, data in FILES.items():
        (OUT / name).write_bytes(data)
