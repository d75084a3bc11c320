"""Pieces that several rooms share: walls with openings, door frames, lamps,
and the painted surfaces they are made of. Positions are (x right, forward,
up) in metres in the generators' frame (scene.to_file), forward being glTF's
+Z."""

import math

from mathutils import Matrix, Vector

from . import materials, paint, scene, surfaces


def P(x, fwd, up):
    return Vector((x, -fwd, up))


def yaw(deg):
    return Matrix.Rotation(math.radians(-deg), 3, "Z")


def box(m, c, size, mat, turn=0.0, bevel=0.0, tilt=None, taper=None):
    """A box centred at c of (width x, depth forward, height); `turn` about
    the up axis in degrees (positive turns forward towards +x), `tilt` an
    extra (axis, degrees) turn."""
    rot = yaw(turn)
    if tilt is not None:
        axis, deg = tilt
        rot = rot @ Matrix.Rotation(math.radians(deg), 3, axis)
    return m.box(P(*c), (size[0], size[1], size[2]), mat, rot=rot, bevel=bevel, taper=taper)


def tube(m, a, b, r, mat, segments=8, r1=None, caps=(True, True)):
    return m.tube(P(*a), P(*b), r, r if r1 is None else r1, mat, segments, caps=caps)


def panel_steel(rng, size=512, colour=(0.62, 0.63, 0.66), nu=2, nv=1, grime=0.35, wear=0.3):
    """Brushed steel sheets with their seams and screws, grime at the seams."""
    s = surfaces.metal(colour, rng, size, rough=0.32, brushed=True, wear=wear, grime=grime)
    seam, _ = paint.grid(size, nu, nv, 0.006)
    s.base = paint.mix(s.base, (0.08, 0.08, 0.09), seam * 0.9)
    s.height = s.height - seam * 1.5
    s.rough = s.rough + seam * 0.4
    return s


def emissive(name, colour, base=(0.95, 0.93, 0.9)):
    return materials.make(name, surfaces.Surface(base, rough=0.3, emissive=colour))


def lamp_node(name, pos, colour=None, intensity=None, reach=None):
    """A light's place: the game finds it by name; it points down (-Y).
    Its colour, intensity and range ride along as extras for the game to use."""
    node = scene.empty(name, P(*pos))
    if colour is not None:
        node["color"] = list(colour)
    if intensity is not None:
        node["intensity"] = intensity
    if reach is not None:
        node["range"] = reach
    return node


def frame(m, fwd, width, height, bar, depth, mat, bevel=0.002):
    """A rectangular frame in the x-up plane around a width x height opening
    centred at the origin, `depth` deep, centred `fwd` forward."""
    for s in (-1, 1):
        box(m, (s * (width + bar) / 2, fwd, 0), (bar, depth, height + 2 * bar), mat, bevel=bevel)
        box(m, (0, fwd, s * (height + bar) / 2), (width, depth, bar), mat, bevel=bevel)
