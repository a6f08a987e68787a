#!/usr/bin/python3
"""How alike two renders of one module sound: envelope and chroma correlation.

  tools/similarity.py A.wav B.wav

Both are read as 16-bit or float WAV, mixed to mono and cut to the shorter.
The envelope is the RMS of 2048-frame windows (hop 1024) in decibels;
its Pearson correlation says whether the loud and quiet parts line up. The
chroma is each window's spectrum (55 Hz .. 5 kHz) folded into 12 pitch
classes; the mean cosine similarity of the two chroma sequences says whether
the same notes sound at the same time. Prints "envelope chroma seconds".
Needs numpy (Debian: python3-numpy); a tool for comparing, not a test.
"""
import sys
import wave

import numpy as np


def read_channels(path):
    """The samples as an array of frames x channels, and the rate."""
    with open(path, "rb") as f:
        data = f.read()
    # Parse RIFF chunks by hand: the wave module refuses float WAV.
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        chunk = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = chunk
        elif cid == b"data":
            body = chunk
        pos += 8 + size + (size & 1)
    tag = int.from_bytes(fmt[0:2], "little")
    channels = int.from_bytes(fmt[2:4], "little")
    rate = int.from_bytes(fmt[4:8], "little")
    bits = int.from_bytes(fmt[14:16], "little")
    if tag == 0xFFFE:
        tag = int.from_bytes(fmt[24:26], "little")
    if tag == 3 and bits == 32:
        samples = np.frombuffer(body[:len(body) // 4 * 4], "<f4").astype(np.float64)
    elif bits == 16:
        samples = np.frombuffer(body[:len(body) // 2 * 2], "<i2") / 32768.0
    elif bits == 8:
        samples = (np.frombuffer(body, "u1").astype(np.float64) - 128) / 128.0
    else:
        raise SystemExit(f"{path}: {bits}-bit samples are not read")
    samples = samples[:len(samples) // channels * channels].reshape(-1, channels)
    return samples, rate


def read(path):
    samples, rate = read_channels(path)
    return samples.mean(axis=1), rate


def frames(signal, size=2048, hop=1024):
    count = max(0, (len(signal) - size) // hop + 1)
    index = np.arange(size)[None, :] + hop * np.arange(count)[:, None]
    return signal[index] * np.hanning(size)[None, :]


def chroma(windows, rate):
    spectrum = np.abs(np.fft.rfft(windows, axis=1))
    freqs = np.fft.rfftfreq(windows.shape[1], 1.0 / rate)
    keep = (freqs >= 55) & (freqs <= 5000)
    classes = np.round(12 * np.log2(freqs[keep] / 440.0)).astype(int) % 12
    result = np.zeros((windows.shape[0], 12))
    for c in range(12):
        result[:, c] = (spectrum[:, keep][:, classes == c] ** 2).sum(axis=1)
    norm = np.linalg.norm(result, axis=1, keepdims=True)
    return result / np.maximum(norm, 1e-12), norm[:, 0]


def main():
    a, rate_a = read(sys.argv[1])
    b, rate_b = read(sys.argv[2])
    if rate_a != rate_b:
        raise SystemExit("the two renders must have one rate")
    n = min(len(a), len(b))
    wa, wb = frames(a[:n]), frames(b[:n])
    if len(wa) < 2:
        print("nan nan 0")
        return
    ea = 10 * np.log10((wa ** 2).mean(axis=1) + 1e-10)
    eb = 10 * np.log10((wb ** 2).mean(axis=1) + 1e-10)
    envelope = np.corrcoef(ea, eb)[0, 1] if ea.std() > 0 and eb.std() > 0 else float("nan")
    ca, na = chroma(wa, rate_a)
    cb, nb = chroma(wb, rate_a)
    sounding = (na > 1e-3) & (nb > 1e-3)
    similarity = (ca * cb).sum(axis=1)[sounding].mean() if sounding.any() else float("nan")
    print(f"{envelope:.4f} {similarity:.4f} {n / rate_a:.1f}")


if __name__ == "__main__":
    main()
