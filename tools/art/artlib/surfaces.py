"""Painted surfaces: the recipes every family shares (cloth, skin, metals,
plastics, wood, paint, concrete, carpet, tiles). Each returns a Surface at a
given texture size from its own seeded random numbers; grime darkens
crevices and low places, wear brightens edges where the recipe has them."""

import numpy as np

from . import paint
from .materials import Surface


def _grime(size, rng, amount):
    g = paint.fbm(size, 4, rng, 5)
    stains = paint.blotches(size, rng, 6, 0.12, 0.8)
    return np.clip((g - 0.45) * 1.6 * amount + stains * 0.5 * amount, 0, 1)


def cloth(colour, rng, size=256, grime=0.5, stains=(0.22, 0.14, 0.08), weave=8):
    """Woven fabric with grime and dark old stains (dried, not fresh: nothing
    on an enemy may read as a glow)."""
    u = np.arange(size) / size * size / weave * np.pi
    threads = (np.sin(u)[None, :] ** 2 * 0.5 + np.sin(u)[:, None] ** 2 * 0.5)
    fuzz = paint.fbm(size, 16, rng, 3)
    g = _grime(size, rng, grime)
    blot = paint.blotches(size, rng, 4, 0.1, 0.6) * paint.fbm(size, 8, rng, 3)
    base = paint.solid(size, colour) * (0.86 + 0.14 * threads[..., None]) * (0.9 + 0.2 * fuzz[..., None])
    base = paint.mix(base, np.asarray(colour) * 0.35, g * 0.8)
    base = paint.mix(base, stains, np.clip(blot * 1.5, 0, 0.85))
    height = threads * 0.6 + fuzz * 0.4 - blot * 0.3
    return Surface(base, rough=0.85, metal=0.0, height=height, normal_strength=1.2)


def skin(colour, rng, size=256, veins=0.5, bruise=(0.30, 0.30, 0.34)):
    """Grey, sickly skin with veins, bruises and grime."""
    mottle = paint.fbm(size, 6, rng, 5)
    vein_noise = paint.fbm(size, 10, rng, 4)
    vein = np.clip(1 - np.abs(vein_noise - 0.5) * 28, 0, 1) * veins
    bru = paint.blotches(size, rng, 5, 0.14, 0.9) * paint.fbm(size, 5, rng, 3)
    g = _grime(size, rng, 0.6)
    base = paint.solid(size, colour) * (0.85 + 0.3 * mottle[..., None])
    base = paint.mix(base, bruise, np.clip(bru * 1.2, 0, 0.7))
    base = paint.mix(base, (0.22, 0.26, 0.27), vein * 0.6)
    base = paint.mix(base, (0.12, 0.11, 0.10), g * 0.5)
    height = mottle * 0.5 + vein * 0.4 + paint.fbm(size, 32, rng, 2) * 0.3
    return Surface(base, rough=0.6, metal=0.0, height=height, normal_strength=1.0)


def hair(colour, rng, size=128):
    strands = paint.fbm(size, 4, rng, 4, cells_v=32)
    base = paint.solid(size, colour) * (0.7 + 0.5 * strands[..., None])
    return Surface(base, rough=0.75, metal=0.0, height=strands, normal_strength=1.5)


def leather(colour, rng, size=128, scuff=0.6):
    grain = paint.fbm(size, 24, rng, 3)
    sc = paint.scratches(size, rng, 30, 0.15)
    base = paint.solid(size, colour) * (0.85 + 0.25 * grain[..., None])
    base = paint.mix(base, np.asarray(colour) * 1.8 + 0.05, paint.blur(sc, 1) * scuff)
    return Surface(base, rough=0.5 + 0.3 * grain, metal=0.0, height=grain * 0.6 - sc * 0.5, normal_strength=0.8)


def metal(colour, rng, size=256, rough=0.35, brushed=True, wear=0.4, grime=0.3, dents=0.0):
    """Bare metal: brushed streaks (along U), scratches, grime, dents."""
    if brushed:
        streak = paint.fbm(size, 2, rng, 5, cells_v=64)
    else:
        streak = paint.fbm(size, 8, rng, 4)
    sc = paint.scratches(size, rng, 60, 0.12)
    g = _grime(size, rng, grime)
    dent = paint.blur(paint.blotches(size, rng, 8, 0.06, 1.0), 2) * dents
    base = paint.solid(size, colour) * (0.92 + 0.12 * streak[..., None])
    base = paint.mix(base, np.minimum(np.asarray(colour) * 1.25, 1), sc * wear)
    base = paint.mix(base, np.asarray(colour) * 0.3, g)
    r = rough + 0.12 * (streak - 0.5) + 0.25 * g - 0.1 * sc
    return Surface(base, rough=np.clip(r, 0.08, 1), metal=np.clip(1 - g * 0.5, 0, 1),
                   height=streak * 0.2 - sc * 0.4 - dent, normal_strength=0.6)


def part_metal(s, share):
    """`s` made a metal that the lamp lights as well as glints off: the game
    has no reflections of a room round a model, so bare metal would show
    only its highlights and read black."""
    s.metal = s.metal * share
    return s


def painted(colour, rng, size=256, rough=0.55, chips=0.3, bare=(0.45, 0.45, 0.46), grime=0.4):
    """Painted metal: chips show bare metal, grime gathers."""
    n = paint.fbm(size, 6, rng, 5)
    chip = np.clip((paint.fbm(size, 12, rng, 4) - (1 - chips * 0.5)) * 10, 0, 1)
    g = _grime(size, rng, grime)
    base = paint.solid(size, colour) * (0.93 + 0.1 * n[..., None])
    base = paint.mix(base, bare, chip)
    base = paint.mix(base, np.asarray(colour) * 0.35, g * 0.8)
    return Surface(base, rough=np.clip(rough + 0.2 * g - 0.2 * chip, 0.1, 1), metal=chip * 0.9,
                   height=n * 0.2 - chip * 0.5, normal_strength=0.8)


def polymer(colour, rng, size=256, texture=0.5, rough=0.6, wear=0.3):
    """Moulded polymer with a stippled grip texture and worn spots."""
    stipple = paint.fbm(size, 48, rng, 2)
    worn = paint.fbm(size, 4, rng, 4)
    base = paint.solid(size, colour) * (0.9 + 0.15 * stipple[..., None] * texture)
    base = paint.mix(base, np.asarray(colour) * 1.6 + 0.04, np.clip((worn - 0.7) * 3, 0, 1) * wear)
    return Surface(base, rough=np.clip(rough + 0.2 * stipple * texture - 0.2 * (worn > 0.7), 0.1, 1), metal=0.0,
                   height=stipple * texture, normal_strength=1.0)


def wood(colour, rng, size=256, rings=18, rough=0.5):
    grain_u = paint.fbm(size, 2, rng, 4, cells_v=8)
    stripes = np.sin((np.arange(size)[None, :] / size * rings + grain_u * 3) * 2 * np.pi) * 0.5 + 0.5
    fine = paint.fbm(size, 4, rng, 3, cells_v=64)
    base = paint.solid(size, colour) * (0.75 + 0.25 * stripes[..., None] + 0.1 * fine[..., None])
    return Surface(base, rough=rough + 0.15 * fine, metal=0.0, height=stripes * 0.4 + fine * 0.2,
                   normal_strength=0.6)


def concrete(colour, rng, size=256, grime=0.6, cracks=0.3, pores=1.0):
    """Concrete, or with few pores and no grime a plastered wall."""
    n = paint.fbm(size, 8, rng, 6)
    pores = np.clip((paint.fbm(size, 64, rng, 2) - 0.7) * 4, 0, 1) * pores
    crack = np.clip(1 - np.abs(paint.fbm(size, 5, rng, 4) - 0.5) * 40, 0, 1) * cracks
    g = _grime(size, rng, grime)
    base = paint.solid(size, colour) * (0.8 + 0.35 * n[..., None])
    base = paint.mix(base, np.asarray(colour) * 0.3, np.clip(g + crack + pores * 0.4, 0, 1))
    return Surface(base, rough=0.85 + 0.1 * n, metal=0.0, height=n * 0.4 - crack - pores * 0.3, normal_strength=1.0)


def carpet(colour, rng, size=512, tiles=4, stains=0.7):
    """Office carpet tiles, each laid at its own turn, worn and stained."""
    seam, tile = paint.grid(size, tiles, tiles, 0.006)
    pile = paint.fbm(size, 96, rng, 2)
    shade = (tile * 7919 % 13) / 13.0
    turn_u = paint.fbm(size, 2, rng, 3, cells_v=48)
    turn_v = paint.fbm(size, 48, rng, 3, cells_v=2)
    streak = np.where((tile % 2) == 0, turn_u, turn_v)
    st = paint.blotches(size, rng, 9, 0.08, 0.9) * paint.fbm(size, 8, rng, 3) * stains
    g = _grime(size, rng, 0.7)
    base = paint.solid(size, colour) * (0.85 + 0.1 * shade[..., None] + 0.15 * pile[..., None] + 0.1 * streak[..., None])
    base = paint.mix(base, (0.09, 0.07, 0.05), np.clip(st * 1.4 + g * 0.6, 0, 0.9))
    base = paint.mix(base, np.asarray(colour) * 0.3, seam * 0.7)
    return Surface(base, rough=0.95, metal=0.0, height=pile * 0.6 - seam * 0.8, normal_strength=1.2)


def tiles(colour, rng, size=512, nu=4, nv=4, grout=(0.15, 0.15, 0.14), width=0.012, rough=0.4, grime=0.6,
          vary=0.08, offset_rows=False):
    """Tiles or panels in a grid: seams, per-tile shade, grime in the seams."""
    seam, tile = paint.grid(size, nu, nv, width, offset_rows)
    shade = ((tile * 7919) % 17) / 17.0 - 0.5
    n = paint.fbm(size, 8, rng, 5)
    g = _grime(size, rng, grime)
    base = paint.solid(size, colour) * (1 + vary * shade[..., None]) * (0.93 + 0.12 * n[..., None])
    base = paint.mix(base, np.asarray(colour) * 0.4, g * 0.7)
    base = paint.mix(base, grout, seam)
    return Surface(base, rough=np.clip(rough + 0.3 * g + 0.3 * seam, 0, 1), metal=0.0,
                   height=1 - seam - n * 0.1, normal_strength=2.0)


def glow(colour, size=None, base=(0.9, 0.9, 0.9), strength=1.0):
    """A lit surface: emissive colour over a pale base."""
    return Surface(base, rough=0.4, metal=0.0, emissive=tuple(c * strength for c in colour))


def plain(colour, rough=0.6, metal=0.0, emissive=None):
    return Surface(colour, rough=rough, metal=metal, emissive=emissive)
