#!/usr/bin/env python3
"""Reads raw 16-bit PCM (the decoded output of a recording of the test input's `counter`
signal) from stdin and reports where the stream is not the counter stream: every byte at
stream offset k is byte k % 4 of the little-endian 32-bit number k / 4.

Prints one line: bytes=N jumps=J first_jump_at=K skipped_bytes=S (a jump forward of S bytes is
audio missing from the file, a jump back is audio repeated). Exit code 1 when there is a jump.
"""
import struct
import sys

CHUNK_WORDS = 1 << 16


def main() -> int:
    data = sys.stdin.buffer
    expected_word = 0
    total = 0
    jumps = 0
    skipped = 0
    first = -1
    pending = b""
    while True:
        block = data.read(4 * CHUNK_WORDS)
        if not block:
            break
        block = pending + block
        usable = len(block) - len(block) % 4
        pending = block[usable:]
        words = struct.unpack("<%dI" % (usable // 4), block[:usable])
        n = len(words)
        if expected_word + n <= 0xFFFFFFFF and words == tuple(range(expected_word, expected_word + n)):
            expected_word += n
            total += usable
            continue
        for w in words:
            if w != expected_word:
                jumps += 1
                if first < 0:
                    first = total
                skipped += 4 * (w - expected_word)
                expected_word = w
            expected_word = (expected_word + 1) & 0xFFFFFFFF
            total += 4
    total += len(pending)
    print("bytes=%d jumps=%d first_jump_at=%d skipped_bytes=%d" % (total, jumps, max(first, 0), skipped))
    return 1 if jumps else 0


if __name__ == "__main__":
    sys.exit(main())
