#!/usr/bin/env python3
"""Expected log blocks and pajek file of the FAKE session test, computed from
the run time's generator and the simulation's rules, independently of kebo.

The generator: x <- 48271 x mod (2^31 - 1); a deviate is x * 2^-31 rounded to
single precision (kept below 1). SOURCE_DATE_EPOCH pins the clock at 0 ms, so
the seed is 0, which the generator takes as 1.

Usage: fake_expected.py NODES CYCLES DISSOLVE BASIS   (one dimension, exponents
all BASIS: the variability is 0)."""
import math
import struct
import sys

M = 2147483647


class Gen:
    def __init__(self, seed):
        self.x = seed % M or 1

    def uniform(self):
        self.x = (48271 * self.x) % M
        u = struct.unpack('f', struct.pack('f', self.x / 2147483648.0))[0]
        return u if u < 1.0 else struct.unpack('f', struct.pack('I', 0x3F7FFFFF))[0]


def single(v):
    return struct.unpack('f', struct.pack('f', v))[0]


def simulate(n, cycles, dissolve, basis):
    g = Gen(0)
    place = [g.uniform() for _ in range(n)]        # one dimension, side 1
    partner = [0] * (n + 1)
    tie = [[0] * (n + 1) for _ in range(n + 1)]
    log = []
    for k in range(1, cycles + 1):
        for i in range(1, n + 1):
            if partner[i]:
                continue
            for j in range(i + 1, n + 1, 2):
                if partner[j]:
                    continue
                d = math.sqrt((place[i - 1] - place[j - 1]) ** 2)
                p = math.pow(1.0 / (1.0 + d), basis)
                if p > g.uniform():
                    tie[i][j] = tie[j][i] = 1
                    partner[i], partner[j] = j, i
                    break
        block = ['  ', '  ', ' Iteration: %3d' % k, '  ', '  ',
                 ' ' + ('    ' + ''.join(str(j % 10) for j in range(1, n + 1))).ljust(220)]
        for i in range(1, n + 1):
            block.append('%4d|' % i + ''.join(str(tie[i][j]) for j in range(1, n + 1)))
        log.append(block)
        for i in range(1, n + 1):
            j = partner[i]
            if j > i and dissolve > g.uniform():
                partner[i] = partner[j] = 0
    pajek = '*Network Simulation\n*Vertices   %4d\n*Edges\n' % n
    for i in range(1, n + 1):
        for j in range(i + 1, n + 1):
            if tie[i][j]:
                pajek += '      %4d %4d   1\n' % (i, j)
    return log, pajek


if __name__ == '__main__':
    n, cycles = int(sys.argv[1]), int(sys.argv[2])
    log, pajek = simulate(n, cycles, float(sys.argv[3]), float(sys.argv[4]))
    for block in log:
        print('{' + ', '.join('"%s"' % line for line in block) + '},')
    print(repr(pajek))
