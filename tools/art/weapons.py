"""The six weapons, at their real sizes, held in the right hand.

Origin at the grip where the hand closes; the barrel runs forward (glTF +Z).
Nodes: Muzzle (where shots leave), Ejector (where shells leave, on the
right), AmmoDisplay (over the front half of the body, on a small mount on
top, where the holder looking down at the gun sees the magazine count in
either hand), and the chainsaw's Chain, whose material `Chain` has its U
running along the loop so the game can scroll it while the saw cuts. The
chainsaw also carries Hold, the way the hand holds it (see CHAINSAW_HOLD),
and its AmmoDisplay sits on top of it as held.

Positions below are (x right, forward, up) in metres, in the generators'
frame (scene.to_file).
"""

import math
import os

from mathutils import Matrix, Vector

from artlib import bake, export, materials, scene, surfaces
from artlib.mesh import Builder


def P(x, fwd, up):
    return Vector((x, -fwd, up))


class Gun:
    """A Builder in the weapon's own terms: forward is positive."""

    def __init__(self, name):
        self.m = Builder(name)

    def mat(self, name, uv=0.15):
        return self.m.mat(name, uv)

    def box(self, c, size, mat, pitch=0.0, bevel=0.002, taper=None, yaw=0.0):
        """A box at c of (width, length, height), pitched nose-up by `pitch` degrees."""
        rot = Matrix.Rotation(math.radians(pitch), 3, "X") @ Matrix.Rotation(math.radians(yaw), 3, "Z")
        return self.m.box(P(*c), (size[0], size[1], size[2]), mat, rot=rot, bevel=bevel, taper=taper)

    def grip(self, c, size, mat, rake=16.0, bevel=0.004):
        """A grip hanging from c, raked back by `rake` degrees, tapering down."""
        rot = Matrix.Rotation(math.radians(-rake), 3, "X")
        return self.m.box(P(*c), size, mat, rot=rot, bevel=bevel, taper=(0.92, 0.88))

    def tube(self, f0, f1, r0, mat, up=0.0, x=0.0, r1=None, segments=12, caps=(True, True)):
        return self.m.tube(P(x, f0, up), P(x, f1, up), r0, r1 if r1 is not None else r0, mat, segments, caps=caps)

    def loft(self, rings, mat, segments=10):
        return self.m.loft([(P(*c), rx, ry) for c, rx, ry in rings], mat, segments, uv_scale=0.15)

    def ring(self, c, radius, section, mat, axis="X", segments=14):
        return self.m.ring_path(P(*c), radius, section, mat, segments, 5, axis)

    def rail(self, centre, length, up, mat):
        """A top rail with its cross slots, centred at `centre` forward."""
        self.box((0, centre, up), (0.018, length, 0.012), mat, bevel=0.001)
        for i in range(int(length / 0.022)):
            self.box((0, centre - length / 2 + 0.01 + i * 0.022, up + 0.008), (0.02, 0.008, 0.004), mat, bevel=0.0)

    def counter_mount(self, fwd, top, mat):
        """The small block on top that the magazine count's screen stands
        over; returns where the screen's middle goes (the game tilts it
        towards the eye, its lower edge clearing the block)."""
        self.box((0, fwd, top + 0.003), (0.022, 0.016, 0.006), mat, bevel=0.001)
        return (0, fwd, top + 0.006 + 0.014)

    def trigger_guard(self, fwd, up, mat, length=0.055, depth=0.028):
        # A bent strip under the frame in front of the grip.
        pts = [(0, fwd + length, up), (0, fwd + length * 0.9, up - depth * 0.85), (0, fwd + length * 0.4, up - depth),
               (0, fwd, up - depth * 0.8), (0, fwd - 0.005, up - depth * 0.3)]
        self.m.loft([(P(*p), 0.005, 0.003) for p in pts], mat, 6)
        self.box((0, fwd + length * 0.45, up - 0.012), (0.004, 0.006, 0.02), mat, pitch=-25, bevel=0.0)


# Each gun bakes onto a 512 x 512 atlas: occlusion from what lies within a few
# centimetres, edges rounded by 1.5 mm and worn bright.
LOOK = bake.Look(512, reach=0.03, occlusion=0.7, wear=0.35, bevel=0.0015)


def _bake(obj, name):
    return bake.atlas(obj, name, LOOK)


def _metal(name, rng, colour=(0.24, 0.24, 0.25), rough=0.4):
    # Half metal: a gun held against the lamp keeps its shape, not only its glints.
    s = surfaces.part_metal(surfaces.metal(colour, rng, 256, rough=rough, brushed=False, wear=0.6, grime=0.25), 0.5)
    s.normal_size = 128
    return materials.make(name, s)


def _polymer(name, rng, colour=(0.14, 0.14, 0.14)):
    s = surfaces.polymer(colour, rng, 256)
    s.normal_size = 128
    return materials.make(name, s)


def _wood(name, rng, colour=(0.36, 0.22, 0.12)):
    s = surfaces.wood(colour, rng, 256)
    s.normal_size = 128
    return materials.make(name, s)


def _nodes(muzzle, ejector, display):
    scene.empty("Muzzle", P(*muzzle))
    if ejector is not None:
        scene.empty("Ejector", P(*ejector))
    scene.empty("AmmoDisplay", P(*display))


def handgun(rng):
    g = Gun("Handgun")
    metal, poly = g.mat("Slide"), g.mat("Frame")
    # Slide and barrel over a polymer frame; a raked grip with a magazine base.
    g.box((0, 0.045, 0.078), (0.026, 0.19, 0.030), metal, bevel=0.003)
    g.box((0, 0.118, 0.072), (0.022, 0.04, 0.018), metal)                      # muzzle end
    for i in range(7):                                                         # rear serrations
        g.box((0, -0.03 + i * 0.005, 0.079), (0.027, 0.002, 0.026), metal, bevel=0.0)
    g.tube(0.135, 0.141, 0.006, metal, up=0.078)
    g.box((0, 0.06, 0.056), (0.022, 0.15, 0.016), poly, bevel=0.003)            # frame and dust cover
    g.box((0, 0.10, 0.046), (0.016, 0.05, 0.008), poly)                         # rail
    g.grip((0, -0.012, 0.0), (0.028, 0.046, 0.11), poly)
    g.box((0, -0.026, -0.058), (0.03, 0.05, 0.008), metal, pitch=-16)           # magazine base
    g.box((0, -0.042, 0.056), (0.02, 0.025, 0.02), poly, pitch=20)              # beavertail
    g.trigger_guard(0.012, 0.05, poly)
    g.box((0, 0.022, 0.04), (0.006, 0.006, 0.018), metal, pitch=-15)            # trigger
    g.box((0, 0.128, 0.097), (0.005, 0.006, 0.006), metal, bevel=0.0)           # sights
    g.box((0, -0.038, 0.097), (0.018, 0.006, 0.006), metal, bevel=0.0)
    g.box((0.0135, 0.03, 0.085), (0.002, 0.03, 0.012), g.mat("Barrel"), bevel=0.0)  # ejection port
    display = g.counter_mount(0.085, 0.093, poly)
    mats = {"Slide": _metal("HandgunSlide", rng), "Frame": _polymer("HandgunFrame", rng),
            "Barrel": _metal("HandgunBarrel", rng, (0.5, 0.45, 0.35), 0.3)}
    _bake(g.m.finish(mats), "Handgun")
    _nodes((0, 0.142, 0.078), (0.015, 0.03, 0.088), display)


def shotgun(rng):
    g = Gun("Shotgun")
    metal, wood, poly = g.mat("Steel"), g.mat("Wood", 0.25), g.mat("Rubber")
    g.box((0, 0.09, 0.045), (0.034, 0.20, 0.055), metal, bevel=0.004)             # receiver
    g.tube(0.19, 0.72, 0.0125, metal, up=0.058)                                  # barrel
    g.tube(0.19, 0.66, 0.011, metal, up=0.03)                                     # magazine tube
    g.tube(0.66, 0.672, 0.012, metal, up=0.03)
    g.box((0, 0.62, 0.045), (0.014, 0.02, 0.04), metal)                           # barrel clamp
    g.loft([((0, 0.29, 0.03), 0.022, 0.024), ((0, 0.31, 0.032), 0.026, 0.028), ((0, 0.47, 0.032), 0.026, 0.028),
            ((0, 0.49, 0.03), 0.022, 0.024)], wood)                              # pump fore-end
    for f in (0.34, 0.38, 0.42):
        g.ring((0, f, 0.031), 0.027, 0.003, wood, axis="Y", segments=10)
    g.grip((0, -0.01, -0.005), (0.03, 0.042, 0.09), wood, rake=24)               # pistol-grip wrist
    g.loft([((0, -0.02, 0.035), 0.018, 0.028), ((0, -0.12, 0.012), 0.02, 0.04), ((0, -0.25, -0.012), 0.021, 0.055),
            ((0, -0.34, -0.03), 0.022, 0.068)], wood)                             # stock
    g.box((0, -0.35, -0.03), (0.045, 0.025, 0.14), poly, pitch=-12, bevel=0.006)  # recoil pad
    g.trigger_guard(0.02, 0.02, metal, 0.06, 0.03)
    g.box((0, 0.72, 0.074), (0.004, 0.006, 0.008), metal, bevel=0.0)             # bead sight
    g.box((0.0175, 0.11, 0.055), (0.002, 0.07, 0.022), g.mat("Port"), bevel=0.0)
    display = g.counter_mount(0.14, 0.0725, poly)
    mats = {"Steel": _metal("ShotgunSteel", rng, (0.20, 0.20, 0.21), 0.45), "Wood": _wood("ShotgunWood", rng),
            "Rubber": materials.make("ShotgunPad", surfaces.plain((0.05, 0.05, 0.05), rough=0.9)),
            "Port": materials.make("ShotgunPort", surfaces.plain((0.03, 0.03, 0.03), rough=0.6, metal=0.8))}
    _bake(g.m.finish(mats), "Shotgun")
    _nodes((0, 0.725, 0.058), (0.02, 0.11, 0.06), display)


def chainsaw(rng):
    g = Gun("Chainsaw")
    body, dark, metal = g.mat("Housing", 0.25), g.mat("Plastic"), g.mat("Steel")
    # The rear handle is the grip; the engine housing ahead of it, the bar beyond.
    g.box((0, -0.02, 0.0), (0.03, 0.13, 0.03), dark, bevel=0.008)                 # rear handle bar
    g.box((0, -0.085, 0.045), (0.03, 0.03, 0.11), dark, bevel=0.008)
    g.box((0, 0.045, 0.045), (0.03, 0.03, 0.11), dark, bevel=0.008)
    g.box((0, 0.16, 0.08), (0.14, 0.22, 0.17), body, bevel=0.015, taper=(0.85, 0.9))  # engine housing
    g.box((0.075, 0.15, 0.07), (0.02, 0.16, 0.12), dark, bevel=0.006)             # starter cover
    for i in range(5):                                                            # cooling fins
        g.box((0.087, 0.10 + i * 0.028, 0.07), (0.006, 0.01, 0.09), dark, bevel=0.0)
    g.box((-0.075, 0.17, 0.05), (0.02, 0.12, 0.07), metal, bevel=0.004)           # muffler
    g.tube(0.12, 0.24, 0.02, metal, up=0.18, x=-0.02, segments=8)                 # front handle bow
    g.box((-0.02, 0.245, 0.12), (0.024, 0.024, 0.13), dark, bevel=0.006)
    g.box((-0.02, 0.115, 0.12), (0.024, 0.024, 0.13), dark, bevel=0.006)
    g.box((0, 0.29, 0.13), (0.12, 0.012, 0.1), dark, bevel=0.003, pitch=-10)      # hand guard
    g.box((0, 0.53, 0.04), (0.008, 0.46, 0.07), metal, bevel=0.002)               # guide bar
    g.tube(0.757, 0.763, 0.035, metal, up=0.04, segments=14)
    g.box((0, 0.28, 0.04), (0.02, 0.04, 0.09), dark)                              # clutch cover
    mats = {"Housing": materials.make("ChainsawHousing", _small(surfaces.painted((0.85, 0.62, 0.10), rng, 256, rough=0.45, chips=0.4))),
            "Plastic": _polymer("ChainsawPlastic", rng, (0.11, 0.11, 0.11)),
            "Steel": _metal("ChainsawSteel", rng, (0.45, 0.45, 0.47), 0.35)}
    body = g.m.finish(mats)

    # The chain: a loop of links around the bar; U runs along it, one link per 1/24.
    c = Builder("Chain")
    cm = c.mat("Chain")
    top, bottom, nose, back = 0.075, 0.005, 0.76, 0.30
    r = (top - bottom) / 2
    mid = (top + bottom) / 2
    pts = []
    n_arc = 10
    for i in range(8):
        pts.append((back + (nose - back) * i / 8, top))
    for i in range(n_arc):
        a = math.pi / 2 - math.pi * i / n_arc
        pts.append((nose + r * math.cos(a), mid + r * math.sin(a)))
    for i in range(8):
        pts.append((nose - (nose - back) * i / 8, bottom))
    for i in range(n_arc):
        a = -math.pi / 2 - math.pi * i / n_arc
        pts.append((back + r * math.cos(a) * 0.6, mid + r * math.sin(a)))
    length = sum(math.dist(pts[i], pts[(i + 1) % len(pts)]) for i in range(len(pts)))
    links = 48
    bm = c.bm
    along = 0.0
    rows = []
    for i in range(len(pts) + 1):
        f, u = pts[i % len(pts)]
        if i > 0:
            along += math.dist(pts[i - 1], pts[i % len(pts)])
        ni = pts[(i + 1) % len(pts)]
        pi_ = pts[i - 1]
        dx, dy = ni[0] - pi_[0], ni[1] - pi_[1]
        ln = math.hypot(dx, dy) or 1
        nx, ny = dy / ln, -dx / ln                                                # outward in the bar's plane
        ring = []
        for (w, o) in ((-0.006, 0.0), (-0.006, 0.009), (0.006, 0.009), (0.006, 0.0)):
            ring.append(bm.verts.new(P(w, f + nx * o, u + ny * o)))
        rows.append((ring, along / length * links))
    for (a, ua), (b, ub) in zip(rows, rows[1:]):
        for k in range(3):
            face = bm.faces.new((a[k], b[k], b[k + 1], a[k + 1]))
            face.material_index = cm
            face[c.mapped] = 1
            v0, v1 = k / 3, (k + 1) / 3
            for loop, uv in zip(face.loops, ((ua, v0), (ub, v0), (ub, v1), (ua, v1))):
                loop[c.uv].uv = uv
    chain_tex = _chain_surface()
    c.finish({"Chain": materials.make("Chain", chain_tex)})
    _bake(body, "Chainsaw")                                                       # the chain in place
    scene.empty("Muzzle", P(0, 0.77, 0.04))
    _hold(CHAINSAW_HOLD)


# The chainsaw is held turned onto its right side, low and right of the hand:
# seen from the eye its bar then runs out past the housing towards the aim,
# and the housing keeps below what lies beyond it. (roll right in degrees,
# where the grip lies in the hand's frame, where the magazine count sits in
# it: x right, forward, up.)
CHAINSAW_HOLD = (70.0, (-0.03, 0.05, -0.16), (0.0, 0.2, -0.03))


def _hold(hold):
    """The nodes Hold (the hand's place and axes in the model) and AmmoDisplay
    (at `count` in the hand's frame: on top of the weapon as it is held)."""
    roll, at, count = hold
    # Rolled right about the forward axis (the generators' -Y).
    into_hand = Matrix.Rotation(math.radians(roll), 3, "Y")
    into_model = into_hand.transposed()
    scene.empty("Hold", -(into_model @ P(*at)), turn=into_model)
    scene.empty("AmmoDisplay", into_model @ (P(*count) - P(*at)))


def _small(s, size=128):
    s.normal_size = size
    return s


def _chain_surface():
    """Links and teeth along U (one link per repeat), the bar's edge in V."""
    import numpy as np
    size = 128
    u = (np.arange(size) / size)[None, :]
    v = (np.arange(size) / size)[:, None]
    link = np.clip(1 - np.abs((u * 2 % 1) - 0.5) * 3, 0, 1)                        # two plates a repeat
    tooth = (u % 1 < 0.35) & (v > 0.55)
    height = np.clip(link * 0.6 + tooth * 0.5, 0, 1) * np.ones((size, size))
    base = np.ones((size, size, 3)) * 0.32
    base = base * (0.6 + 0.6 * height[..., None])
    base[..., :] += np.where(tooth, 0.25, 0)[..., None]
    rough = 0.35 + 0.3 * (1 - height)
    return materials.Surface(base, rough=rough, metal=np.full((size, size), 0.95), height=height, normal_strength=3.0)


def smg(rng):
    g = Gun("SMG")
    metal, poly = g.mat("Steel"), g.mat("Polymer")
    g.box((0, 0.07, 0.06), (0.04, 0.25, 0.05), metal, bevel=0.004)               # receiver
    g.rail(0.07, 0.22, 0.092, metal)
    g.box((0, 0.24, 0.058), (0.036, 0.10, 0.04), poly, bevel=0.004)               # handguard
    g.tube(0.29, 0.36, 0.011, metal, up=0.062)                                    # barrel
    g.tube(0.33, 0.37, 0.015, metal, up=0.062, segments=8)                        # compensator
    g.grip((0, -0.01, 0.0), (0.03, 0.045, 0.10), poly, rake=14)
    g.box((0, 0.085, -0.04), (0.026, 0.038, 0.16), metal, pitch=-6, bevel=0.003)  # magazine
    g.trigger_guard(0.012, 0.036, poly, 0.055, 0.03)
    g.box((0, -0.09, 0.07), (0.03, 0.06, 0.04), poly, bevel=0.004)               # stock block
    for s in (1, -1):                                                             # folded wire stock
        g.tube(-0.11, -0.30, 0.005, metal, up=0.06, x=s * 0.018, segments=6)
    g.box((0, -0.30, 0.03), (0.05, 0.012, 0.09), metal, bevel=0.002)             # butt plate
    g.box((0.0205, 0.08, 0.07), (0.002, 0.05, 0.02), g.mat("Port"), bevel=0.0)
    g.box((0, 0.16, 0.11), (0.01, 0.012, 0.02), metal)                            # front sight
    g.box((0, -0.02, 0.11), (0.022, 0.012, 0.018), metal)                         # rear sight
    display = g.counter_mount(0.11, 0.104, poly)
    mats = {"Steel": _metal("SmgSteel", rng, (0.22, 0.23, 0.23)), "Polymer": _polymer("SmgPolymer", rng, (0.15, 0.16, 0.13)),
            "Port": materials.make("SmgPort", surfaces.plain((0.03, 0.03, 0.03), rough=0.6, metal=0.8))}
    _bake(g.m.finish(mats), "Smg")
    _nodes((0, 0.372, 0.062), (0.023, 0.08, 0.07), display)


def magnum(rng):
    g = Gun("Magnum")
    steel, wood = g.mat("Stainless"), g.mat("Grip", 0.1)
    # The frame opens around the cylinder: recoil shield behind, yoke ahead,
    # straps above and below.
    g.box((0, -0.012, 0.068), (0.03, 0.026, 0.056), steel, bevel=0.004)
    g.box((0, 0.052, 0.074), (0.026, 0.014, 0.05), steel, bevel=0.003)
    g.box((0, 0.02, 0.097), (0.02, 0.07, 0.008), steel, bevel=0.002)
    g.box((0, 0.02, 0.046), (0.024, 0.07, 0.01), steel, bevel=0.002)
    # The cylinder, six fluted chambers.
    g.tube(0.002, 0.045, 0.0215, steel, up=0.072, segments=14)
    for i in range(6):
        a = 2 * math.pi * (i + 0.5) / 6
        x, z = math.cos(a) * 0.0205, 0.072 + math.sin(a) * 0.0205
        g.tube(0.008, 0.039, 0.0045, g.mat("Flute"), up=z, x=x, segments=6)
    g.tube(0.05, 0.21, 0.0085, steel, up=0.086, segments=12)                     # barrel
    g.box((0, 0.14, 0.073), (0.016, 0.14, 0.018), steel, bevel=0.004)            # full underlug
    g.box((0, 0.13, 0.097), (0.008, 0.16, 0.006), steel, bevel=0.001)            # vent rib
    g.box((0, 0.205, 0.104), (0.004, 0.012, 0.01), steel, bevel=0.0)             # front sight
    g.box((0, -0.028, 0.094), (0.008, 0.018, 0.026), steel, pitch=30)            # hammer
    g.grip((0, -0.022, 0.012), (0.03, 0.042, 0.1), wood, rake=18, bevel=0.008)
    g.trigger_guard(-0.005, 0.042, steel, 0.045, 0.026)
    display = g.counter_mount(0.085, 0.100, steel)
    mats = {"Stainless": _metal("MagnumSteel", rng, (0.62, 0.62, 0.64), 0.25),
            "Grip": _wood("MagnumGrip", rng, (0.30, 0.16, 0.08)),
            "Flute": materials.make("MagnumFlute", surfaces.plain((0.25, 0.25, 0.26), rough=0.4, metal=1.0))}
    _bake(g.m.finish(mats), "Magnum")
    _nodes((0, 0.212, 0.085), (0.024, 0.02, 0.072), display)


def assault_rifle(rng):
    g = Gun("AssaultRifle")
    metal, poly = g.mat("Receiver"), g.mat("Furniture")
    g.box((0, 0.08, 0.065), (0.036, 0.28, 0.06), metal, bevel=0.004)             # receiver
    g.rail(0.08, 0.26, 0.102, metal)
    g.loft([((0, 0.22, 0.064), 0.024, 0.028), ((0, 0.25, 0.065), 0.026, 0.03), ((0, 0.47, 0.065), 0.024, 0.027),
            ((0, 0.49, 0.064), 0.018, 0.02)], poly, 8)                            # handguard
    for f in (0.28, 0.32, 0.36, 0.40, 0.44):                                       # vents
        g.box((0.0255, f, 0.07), (0.002, 0.02, 0.008), metal, bevel=0.0)
        g.box((-0.0255, f, 0.07), (0.002, 0.02, 0.008), metal, bevel=0.0)
    g.tube(0.49, 0.66, 0.009, metal, up=0.065)                                    # barrel
    g.tube(0.62, 0.68, 0.012, metal, up=0.065, segments=8)                        # flash hider
    g.box((0, 0.54, 0.09), (0.012, 0.02, 0.05), metal, pitch=0)                   # front sight post
    g.grip((0, -0.01, 0.0), (0.03, 0.045, 0.105), poly, rake=20)
    # A curved magazine: a loft that sweeps forward as it drops.
    g.loft([((0, 0.09, 0.03), 0.014, 0.03), ((0, 0.095, -0.04), 0.014, 0.032), ((0, 0.12, -0.11), 0.014, 0.032),
            ((0, 0.16, -0.17), 0.014, 0.032)], metal, 6)
    g.trigger_guard(0.012, 0.036, poly, 0.06, 0.03)
    g.loft([((0, -0.07, 0.075), 0.018, 0.03), ((0, -0.12, 0.062), 0.02, 0.042), ((0, -0.27, 0.045), 0.022, 0.06),
            ((0, -0.30, 0.045), 0.022, 0.062)], poly, 8)                          # stock
    g.box((0, -0.305, 0.045), (0.046, 0.014, 0.13), poly, bevel=0.004)
    g.box((0, 0.0, 0.125), (0.024, 0.06, 0.03), metal, bevel=0.003)               # rear sight
    g.box((0.0185, 0.07, 0.07), (0.002, 0.06, 0.022), g.mat("Port"), bevel=0.0)
    display = g.counter_mount(0.15, 0.114, poly)
    mats = {"Receiver": _metal("RifleReceiver", rng, (0.21, 0.21, 0.21)), "Furniture": _polymer("RifleFurniture", rng, (0.20, 0.18, 0.13)),
            "Port": materials.make("RiflePort", surfaces.plain((0.03, 0.03, 0.03), rough=0.6, metal=0.8))}
    _bake(g.m.finish(mats), "AssaultRifle")
    _nodes((0, 0.682, 0.065), (0.02, 0.07, 0.072), display)


WEAPONS = (("handgun", handgun, 11), ("shotgun", shotgun, 12), ("chainsaw", chainsaw, 13), ("smg", smg, 14),
           ("magnum", magnum, 15), ("assault_rifle", assault_rifle, 16))


def build(out_dir):
    for name, make, seed in WEAPONS:
        scene.reset()
        make(scene.rng(seed))
        export.glb(os.path.join(out_dir, "weapons", name + ".glb"), tangents=True)
