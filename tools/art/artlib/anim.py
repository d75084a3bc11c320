"""Timing helpers for clips: eased keys, cycles and blends of poses."""

import math


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def lerp(a, b, t):
    if isinstance(a, (tuple, list)):
        return tuple(x + (y - x) * t for x, y in zip(a, b))
    return a + (b - a) * t


def keys(phase, points, ease=True):
    """The value at `phase` of eased keys [(phase, value), ...] (sorted)."""
    if phase <= points[0][0]:
        return points[0][1]
    for (t0, v0), (t1, v1) in zip(points, points[1:]):
        if phase <= t1:
            t = (phase - t0) / max(t1 - t0, 1e-9)
            return lerp(v0, v1, smooth(t) if ease else t)
    return points[-1][1]


def wave(phase, offset=0.0):
    """sin over one cycle."""
    return math.sin(2 * math.pi * (phase + offset))


def add(*turns):
    """Sums Euler turns (degrees) joint by joint: {joint: (x, y, z)}."""
    out = {}
    for t in turns:
        for j, v in t.items():
            a = out.get(j, (0.0, 0.0, 0.0))
            out[j] = (a[0] + v[0], a[1] + v[1], a[2] + v[2])
    return out


def blend(a, b, t):
    """Blends two poses {joint: (x, y, z)} by t."""
    out = {}
    for j in set(a) | set(b):
        out[j] = lerp(a.get(j, (0.0, 0.0, 0.0)), b.get(j, (0.0, 0.0, 0.0)), t)
    return out


def scale(a, k):
    return {j: (v[0] * k, v[1] * k, v[2] * k) for j, v in a.items()}
