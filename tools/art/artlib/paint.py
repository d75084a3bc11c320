"""Texture painting with numpy: tileable noise, grime, wear and the maps a
material needs (base colour, metallic-roughness, normal, emissive).

Arrays are indexed [v, u] with row 0 at the bottom, as Blender keeps an
image's pixels; every pattern wraps at the edges, so textures tile.
"""

import os
import tempfile

import bpy
import numpy as np


def value_noise(size, cells, rng, cells_v=None):
    """Smooth tileable noise in [0, 1]: a random grid of `cells` x `cells_v`
    values, interpolated with a smoothstep."""
    cu = cells
    cv = cells_v or cells
    grid = rng.random_sample((cv, cu))
    u = np.arange(size) * cu / size
    v = np.arange(size) * cv / size
    iu = np.floor(u).astype(int)
    iv = np.floor(v).astype(int)
    fu = u - iu
    fv = v - iv
    fu = fu * fu * (3 - 2 * fu)
    fv = fv * fv * (3 - 2 * fv)
    u0, u1 = iu % cu, (iu + 1) % cu
    v0, v1 = iv % cv, (iv + 1) % cv
    a = grid[np.ix_(v0, u0)]
    b = grid[np.ix_(v0, u1)]
    c = grid[np.ix_(v1, u0)]
    d = grid[np.ix_(v1, u1)]
    fu = fu[None, :]
    fv = fv[:, None]
    return (a * (1 - fu) + b * fu) * (1 - fv) + (c * (1 - fu) + d * fu) * fv


def fbm(size, cells, rng, octaves=4, gain=0.5, cells_v=None):
    """Fractal sum of value noise, normalised to [0, 1]."""
    total = np.zeros((size, size))
    amplitude, weight = 1.0, 0.0
    cu, cv = cells, cells_v or cells
    for _ in range(octaves):
        total += amplitude * value_noise(size, min(cu, size), rng, min(cv, size))
        weight += amplitude
        amplitude *= gain
        cu *= 2
        cv *= 2
    total /= weight
    lo, hi = total.min(), total.max()
    return (total - lo) / max(hi - lo, 1e-6)


def blotches(size, rng, count, radius, softness=0.5):
    """Round stains of random size at random places, wrapping: 1 inside."""
    out = np.zeros((size, size))
    y, x = np.mgrid[0:size, 0:size] / size
    for _ in range(count):
        cx, cy = rng.random_sample(2)
        r = radius * (0.5 + rng.random_sample())
        dx = np.minimum(np.abs(x - cx), 1 - np.abs(x - cx))
        dy = np.minimum(np.abs(y - cy), 1 - np.abs(y - cy))
        d = np.sqrt(dx * dx + dy * dy) / r
        out = np.maximum(out, np.clip((1 - d) / softness, 0, 1))
    return out


def scratches(size, rng, count, length, width=1.0, angle=None):
    """Thin straight scratches (1 on a scratch), wrapping."""
    out = np.zeros((size, size))
    for _ in range(count):
        a = angle + rng.normal(0, 0.15) if angle is not None else rng.random_sample() * np.pi
        n = int(length * size * (0.4 + rng.random_sample()))
        x0, y0 = rng.random_sample(2) * size
        t = np.arange(n)
        xs = (x0 + np.cos(a) * t).astype(int) % size
        ys = (y0 + np.sin(a) * t).astype(int) % size
        depth = 0.5 + 0.5 * rng.random_sample()
        out[ys, xs] = np.maximum(out[ys, xs], depth)
        if width > 1:
            out[(ys + 1) % size, xs] = np.maximum(out[(ys + 1) % size, xs], depth * 0.5)
    return out


def grid(size, nu, nv, width, offset_rows=False):
    """Seams of a grid of nu x nv tiles (1 on a seam), and each tile's index."""
    u = np.arange(size) / size * nu
    v = np.arange(size) / size * nv
    fv = (v % 1.0)[:, None]
    row = np.floor(v).astype(int)[:, None]
    uu = np.tile(u, (size, 1))
    if offset_rows:
        uu = uu + (row % 2) * 0.5
    fu = uu % 1.0
    col = np.floor(uu).astype(int) % nu
    wu = width * nu
    wv = width * nv
    seam = np.maximum(np.clip(1 - np.minimum(fu, 1 - fu) / wu, 0, 1),
                      np.clip(1 - np.minimum(fv, 1 - fv) / wv, 0, 1))
    seam = np.broadcast_to(seam, (size, size))
    tile = col + np.broadcast_to(row, (size, size)) * nu
    return seam, tile


def blur(a, passes=1):
    """A cheap wrapping box blur."""
    for _ in range(passes):
        a = (a + np.roll(a, 1, 0) + np.roll(a, -1, 0) + np.roll(a, 1, 1) + np.roll(a, -1, 1)) / 5
    return a


def mix(a, b, t):
    """Blends colours a and b (arrays [..., 3] or triples) by t in [0, 1]."""
    t = np.asarray(t)[..., None]
    return np.asarray(a) * (1 - t) + np.asarray(b) * t


def solid(size, colour):
    return np.broadcast_to(np.asarray(colour, dtype=float), (size, size, len(colour))).copy()


def normal_from_height(height, strength):
    """A tangent-space normal map (+Y up, as glTF has it) from a height field."""
    size = height.shape[0]
    du = (np.roll(height, -1, 1) - np.roll(height, 1, 1)) * 0.5 * size / 256.0
    dv = (np.roll(height, -1, 0) - np.roll(height, 1, 0)) * 0.5 * size / 256.0
    n = np.stack([-du * strength, -dv * strength, np.ones_like(height)], axis=-1)
    n /= np.linalg.norm(n, axis=-1, keepdims=True)
    return n * 0.5 + 0.5


def _quantise(rgb, levels):
    # Fewer distinct values compress far better; 64 levels per channel keep
    # the gradients smooth at the sizes these textures are seen at.
    return np.round(rgb * (levels - 1)) / (levels - 1)


def image(name, rgb, non_colour=False, levels=None):
    """A packed PNG image from an array [v, u, 3] (or [v, u, 4] with alpha)."""
    rgb = np.clip(np.asarray(rgb, dtype=float), 0, 1)
    h, w, channels = rgb.shape
    # Normal maps keep every level; colours drop the lowest bits.
    rgb = _quantise(rgb, levels or (256 if non_colour else 64))
    img = bpy.data.images.new(name, w, h, alpha=channels == 4, is_data=non_colour)
    # Set before the pixels: changing it later regenerates a blank image.
    if non_colour:
        img.colorspace_settings.name = "Non-Color"
    rgba = np.ones((h, w, 4))
    rgba[..., :channels] = rgb
    img.pixels.foreach_set(rgba.astype(np.float32).ravel())
    # Saved once as PNG and packed, so the exporter embeds these bytes as they are.
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, name + ".png")
        img.filepath_raw = path
        img.file_format = "PNG"
        img.save()
        img.pack()
        img.filepath_raw = "//" + name + ".png"
    return img


def orm(rough, metal):
    """glTF's metallic-roughness texture: roughness in green, metallic in blue."""
    rough = np.asarray(rough, dtype=float)
    metal = np.broadcast_to(np.asarray(metal, dtype=float), rough.shape)
    return np.stack([np.ones_like(rough), rough, metal], axis=-1)
