# Exact shares of the combinatorial hierarchy test for
# tests/spatial/hierarchy_test.cpp: every partition of M into at most B
# parts, enumerated recursively, weighed by W = M!/prod(part!) times its
# arrangements B!/(prod(multiplicity!) (B - parts)!), summed as exact
# fractions of B^M. Run: python3 hierarchy_exact.py
from fractions import Fraction
from math import factorial
from collections import Counter
import random


def partitions(m, most, largest):
    if m == 0:
        yield []
        return
    if most == 0:
        return
    for first in range(min(m, largest), 0, -1):
        for rest in partitions(m - first, most - 1, first):
            yield [first] + rest


def shares(values):
    M, B = sum(values), len(values)
    def W(parts):
        w = factorial(M)
        for p in parts:
            w //= factorial(p)
        return w
    w0 = W([v for v in values if v > 0])
    below = above = equal = 0
    total = 0
    for parts in partitions(M, B, M):
        combs = factorial(B) // factorial(B - len(parts))
        for c in Counter(parts).values():
            combs //= factorial(c)
        ms = W(parts) * combs
        total += ms
        w = W(parts)
        if w < w0:
            below += ms
        elif w > w0:
            above += ms
        else:
            equal += ms
    assert total == B ** M
    return Fraction(below, total), Fraction(above, total), Fraction(equal, total)


random.seed(24)
values = [0] * 90
for _ in range(20):
    values[random.randrange(90)] += 1
values[7] += 2  # one dyad chosen three times or more
print("values", values)
b, a, e = shares(values)
print("P< %.15g P> %.15g P= %.15g" % (b, a, e))
b, a, e = shares([2, 2, 1, 0])
print("(2,2,1,0): P< %.15g P> %.15g P= %.15g" % (b, a, e))
