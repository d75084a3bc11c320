"""Effects: an ejected shell case and the muzzle flash.

The flash is a star of crossed quads around the barrel's axis (+Z) plus a
face-on disc, emissive, alpha BLEND, its texture a hot white-yellow core that
fades to orange at the tips: never red, so nothing a shot makes looks like an
enemy's eye.
"""

import math
import os

import numpy as np
from mathutils import Vector

from artlib import export, materials, paint, scene, surfaces
from artlib.mesh import Builder


def shell(rng):
    m = Builder("Shell")
    brass, primer = m.mat("Brass", 0.02), m.mat("Primer", 0.02)
    # A 9 mm-class case, 19 mm long, lying along the barrel's axis; open mouth forward.
    m.loft([(Vector((0, 0.0095, 0)), 0.0050, 0.0050), (Vector((0, 0.0085, 0)), 0.0050, 0.0050),
            (Vector((0, 0.0080, 0)), 0.0043, 0.0043), (Vector((0, 0.0070, 0)), 0.0048, 0.0048),
            (Vector((0, -0.0095, 0)), 0.0047, 0.0047)], brass, 10, caps=(True, True))
    m.tube(Vector((0, 0.0096, 0)), Vector((0, 0.0099, 0)), 0.0016, 0.0016, primer, 8)
    mats = {"Brass": materials.make("ShellBrass", surfaces.plain((0.78, 0.58, 0.26), rough=0.25, metal=1.0)),
            "Primer": materials.make("ShellPrimer", surfaces.plain((0.6, 0.55, 0.5), rough=0.3, metal=1.0))}
    m.finish(mats)


def _flash_texture(size=128):
    """A flame petal: a bright core along V=0 fading towards V=1 and the sides."""
    v = (np.arange(size) / (size - 1))[:, None]
    u = (np.arange(size) / (size - 1))[None, :]
    rng = scene.rng(52)
    flicker = paint.fbm(size, 6, rng, 3, cells_v=3)
    width = (1 - v) ** 0.7 * 0.5 + 0.02
    across = np.abs(u - 0.5) / width
    alpha = np.clip(1 - across, 0, 1) ** 1.5 * np.clip(1 - v * (0.8 + 0.4 * flicker), 0, 1)
    heat = np.clip(alpha * 1.4, 0, 1)[..., None]
    colour = paint.mix((1.0, 0.55, 0.12), (1.0, 0.97, 0.82), heat[..., 0])
    return colour, alpha


def flash(rng):
    m = Builder("Flash")
    mat = m.mat("Flash", 1.0)
    length, width = 0.16, 0.07
    bm = m.bm
    # Four petals at 45 degree steps around +Z (Blender -Y), each a quad from the centre forward.
    for k in range(4):
        a = math.pi * k / 4
        side = Vector((math.cos(a), 0, math.sin(a))) * (width / 2)
        quad = [bm.verts.new(p) for p in (-side, side, side + Vector((0, -length, 0)), -side + Vector((0, -length, 0)))]
        f = bm.faces.new(quad)
        f.material_index = mat
        f[m.mapped] = 1
        for loop, uv in zip(f.loops, ((0, 0), (1, 0), (1, 1), (0, 1))):
            loop[m.uv].uv = uv
    # The face-on burst: a ring of petals seen down the barrel.
    for k in range(6):
        a = 2 * math.pi * k / 6
        d = Vector((math.cos(a), 0, math.sin(a)))
        n = Vector((-math.sin(a), 0, math.cos(a))) * 0.018
        tip = d * 0.06 + Vector((0, -0.01, 0))
        quad = [bm.verts.new(p) for p in (-n, n, tip + n * 0.5, tip - n * 0.5)]
        f = bm.faces.new(quad)
        f.material_index = mat
        f[m.mapped] = 1
        for loop, uv in zip(f.loops, ((0, 0), (1, 0), (1, 1), (0, 1))):
            loop[m.uv].uv = uv
    colour, alpha = _flash_texture()
    s = surfaces.Surface(np.zeros_like(colour) + 1.0, rough=1.0, metal=0.0, emissive=colour, alpha=alpha,
                         blend="BLEND", double_sided=True)
    s.base = colour
    m.finish({"Flash": materials.make("Flash", s)})


def build(out_dir):
    for name, make, seed in (("shell", shell, 51), ("flash", flash, 52)):
        scene.reset()
        make(scene.rng(seed))
        export.glb(os.path.join(out_dir, "effects", name + ".glb"))
