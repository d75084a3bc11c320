"""Humanoid figures: proportions, the skeleton the game knows (Hips, Spine,
Chest, Neck, Head and per side UpperArm, LowerArm, Hand, UpperLeg, LowerLeg,
Foot), a skinned body built from lofted limbs, and the gait that keeps a
stance foot planted at the game's speed.

Axes here are the generators' (scene.to_file): x the figure's right, -y its
front, z up; the build mirrors them into the file's frame, where the
exporter makes glTF's +Y up, front +Z and the figure's left +X.
"""

import math
from dataclasses import dataclass, field

from mathutils import Matrix, Vector

from . import anim, bake, rig as rigmod
from .mesh import Builder

# In the generators' frame +x is a figure's right, so the left joints lie at -x.
SIDES = ((".L", -1.0), (".R", 1.0))

# A figure bakes in its bind pose onto one atlas (bake.atlas): the folds, the
# armpits, under the chin and between the legs darken, and the hard edges of
# the low-poly shapes are rounded in the normal map.
LOOK = bake.Look(512, reach=0.25, occlusion=0.8, wear=0.08, bevel=0.012, grime=0.3, normal_size=256,
                 surface_size=128)


@dataclass
class Body:
    height: float = 1.75
    hip_z: float = 0.93
    hip_x: float = 0.09
    ankle_z: float = 0.085
    spine_z: float = 1.04
    chest_z: float = 1.24
    neck_z: float = 1.47
    shoulder_x: float = 0.19
    shoulder_z: float = 1.42
    arm_spread: float = 14.0        # degrees out from hanging straight down
    upper_arm: float = 0.30
    forearm: float = 0.27
    hand: float = 0.10
    foot: float = 0.25
    head: tuple = (0.088, 0.102, 0.118)  # radii x, y (depth), z
    # Torso rings: (height above hips, half width, half depth, forward shift).
    torso: tuple = ((-0.10, 0.150, 0.105, 0.0), (0.0, 0.165, 0.115, 0.0), (0.10, 0.150, 0.110, -0.005),
                    (0.22, 0.160, 0.120, -0.01), (0.33, 0.180, 0.125, -0.01), (0.44, 0.190, 0.12, 0.0),
                    (0.51, 0.170, 0.105, 0.005))
    neck_r: float = 0.055
    limb: dict = field(default_factory=lambda: {
        "thigh": 0.085, "knee": 0.058, "calf": 0.060, "ankle": 0.042,
        "upper": 0.056, "elbow": 0.043, "forearm": 0.044, "wrist": 0.031})
    palm: tuple = (0.028, 0.082, 0.095)   # thickness, width, length
    segments: int = 10


def skeleton(b):
    """The joints of body `b`: (name, head, tail, parent)."""
    head_z = b.neck_z + 0.10
    j = [
        ("Hips", (0, 0, b.hip_z), (0, 0, b.spine_z), None),
        ("Spine", (0, 0, b.spine_z), (0, 0, b.chest_z), "Hips"),
        ("Chest", (0, 0, b.chest_z), (0, 0, b.neck_z), "Spine"),
        ("Neck", (0, 0, b.neck_z), (0, -0.01, head_z), "Chest"),
        ("Head", (0, -0.01, head_z), (0, -0.01, b.height), "Neck"),
    ]
    a = math.radians(b.arm_spread)
    for side, s in SIDES:
        d = Vector((s * math.sin(a), 0.0, -math.cos(a)))
        sh = Vector((s * b.shoulder_x, 0.0, b.shoulder_z))
        el = sh + d * b.upper_arm
        wr = el + d * b.forearm
        j += [("UpperArm" + side, sh, el, "Chest"),
              ("LowerArm" + side, el, wr, "UpperArm" + side),
              ("Hand" + side, wr, wr + d * b.hand, "LowerArm" + side)]
    knee_z = b.ankle_z + (b.hip_z - b.ankle_z) * 0.5
    for side, s in SIDES:
        x = s * b.hip_x
        j += [("UpperLeg" + side, (x, 0, b.hip_z), (x, -0.005, knee_z), "Hips"),
              ("LowerLeg" + side, (x, -0.005, knee_z), (x, 0, b.ankle_z), "UpperLeg" + side),
              ("Foot" + side, (x, 0, b.ankle_z), (x, -b.foot * 0.7, 0.025), "LowerLeg" + side)]
    return j


def w(*pairs):
    """Joint weights from (joint, weight) pairs, normalised."""
    total = sum(p[1] for p in pairs)
    return {p[0]: p[1] / total for p in pairs}


def arm_frame(b, s):
    a = math.radians(b.arm_spread)
    d = Vector((s * math.sin(a), 0.0, -math.cos(a)))
    across = Vector((0, -1, 0))       # the front
    palm = d.cross(across).normalized() * s
    return d, across, palm


def frame_matrix(x, y, z):
    return Matrix((x, y, z)).transposed()


class Outfit:
    """Which material covers each part, and how far sleeves and trouser legs
    reach (fractions of the limb, torn ends)."""

    def __init__(self, sleeve=0.8, trouser=1.0, shirt="Shirt", trousers="Trousers", skin="Skin",
                 shoes="Shoes", hair="Hair", eyes="Eyes", hair_cover=0.7):
        self.sleeve, self.trouser = sleeve, trouser
        self.shirt, self.trousers, self.skin = shirt, trousers, skin
        self.shoes, self.hair, self.eyes = shoes, hair, eyes
        self.hair_cover = hair_cover


def build_body(name, b, outfit, rng, uv=0.45):
    """A skinned body mesh (not yet bound) for body `b`; returns the Builder."""
    m = Builder(name)
    shirt = m.mat(outfit.shirt, uv)
    trousers = m.mat(outfit.trousers, uv)
    skin = m.mat(outfit.skin, uv)
    shoes = m.mat(outfit.shoes, uv)
    hair = m.mat(outfit.hair, uv) if outfit.hair else None
    eyes = m.mat(outfit.eyes, uv)
    seg = b.segments

    # Torso: trousers over the pelvis, the shirt from the belt to the collar.
    def ring(r, weights, grow=0.0):
        dz, rx, ry, fy = r
        return ((0, fy, b.hip_z + dz), rx + grow, ry + grow, weights)

    def torso_weights(dz):
        z = b.hip_z + dz
        if z < b.spine_z - 0.03:
            return w(("Hips", 1))
        if z < b.spine_z + 0.05:
            return w(("Hips", 0.5), ("Spine", 0.5))
        if z < b.chest_z - 0.03:
            return w(("Spine", 1))
        if z < b.chest_z + 0.06:
            return w(("Spine", 0.4), ("Chest", 0.6))
        return w(("Chest", 1))

    rings = [ring(r, torso_weights(r[0])) for r in b.torso]
    m.loft(rings[:3], trousers, seg + 4, caps=(True, False), uv_scale=uv)
    top = b.torso[-1]
    collar = ((0, top[3] + 0.005, b.hip_z + top[0] + 0.05), b.neck_r * 1.5, b.neck_r * 1.3,
              w(("Chest", 0.7), ("Neck", 0.3)))
    # The shirt hangs a little wider than the belt at its hem.
    shirt_rings = [ring(b.torso[2], torso_weights(b.torso[2][0]), 0.012)] + rings[3:] + [collar]
    m.loft(shirt_rings, shirt, seg + 4, caps=(False, True), uv_scale=uv)

    # Neck and head.
    head_z = b.neck_z + 0.10
    m.loft([((0, 0, b.neck_z - 0.02), b.neck_r, b.neck_r * 0.95, w(("Chest", 0.4), ("Neck", 0.6))),
            ((0, -0.005, head_z - 0.02), b.neck_r * 0.9, b.neck_r * 0.9, w(("Neck", 0.6), ("Head", 0.4))),
            ((0, -0.01, head_z + 0.04), b.neck_r * 0.85, b.neck_r * 0.85, w(("Head", 1)))],
           skin, 8, uv_scale=uv)
    hx, hy, hz = b.head
    hc = Vector((0, -0.015, b.height - hz))
    m.sphere(hc, (hx, hy, hz), skin, 12, 9, weights=w(("Head", 1)))
    # A slack jaw, a brow, a nose, ears.
    m.box(hc + Vector((0, -hy * 0.55, -hz * 0.78)), (hx * 1.25, hy * 0.8, hz * 0.32), skin,
          rot=Matrix.Rotation(math.radians(18), 3, "X"), weights=w(("Head", 1)), taper=(1.15, 1.0))
    m.box(hc + Vector((0, -hy * 0.88, hz * 0.22)), (hx * 1.5, hy * 0.22, hz * 0.16), skin,
          weights=w(("Head", 1)))
    m.box(hc + Vector((0, -hy * 1.0, -hz * 0.08)), (hx * 0.28, hy * 0.3, hz * 0.38), skin,
          weights=w(("Head", 1)), taper=(0.6, 0.5))
    for s in (1, -1):
        m.box(hc + Vector((s * hx * 0.98, 0.0, 0.0)), (0.02, hy * 0.45, hz * 0.5), skin,
              weights=w(("Head", 1)))
        m.sphere(hc + Vector((s * hx * 0.38, -hy * 0.86, hz * 0.06)), (hx * 0.16, hx * 0.1, hx * 0.13), eyes,
                 8, 5, weights=w(("Head", 1)))
    if hair is not None:
        cover = outfit.hair_cover
        m.sphere(hc + Vector((0, hy * 0.1, hz * (1 - cover) * 0.9)), (hx * 1.06, hy * 1.04, hz * cover),
                 hair, 12, 7, weights=w(("Head", 1)))

    # Arms: a sleeve to its torn end, bare skin below, a clawed hand.
    for side, s in SIDES:
        d, across, palm = arm_frame(b, s)
        sh = Vector((s * b.shoulder_x, 0, b.shoulder_z))
        el = sh + d * b.upper_arm
        wr = el + d * b.forearm
        L = b.limb
        up, lo, hand = "UpperArm" + side, "LowerArm" + side, "Hand" + side
        arm_rings = [
            (sh - d * 0.04 + Vector((-s * 0.02, 0, 0.015)), L["upper"] * 1.15, L["upper"] * 1.05,
             w(("Chest", 0.6), (up, 0.4))),
            (sh + d * 0.05, L["upper"], L["upper"], w((up, 1))),
            (sh + d * b.upper_arm * 0.55, L["upper"] * 0.92, L["upper"] * 0.95, w((up, 1))),
            (el, L["elbow"], L["elbow"], w((up, 0.5), (lo, 0.5))),
            (el + d * b.forearm * 0.35, L["forearm"], L["forearm"] * 0.9, w((lo, 1))),
            (wr, L["wrist"], L["wrist"] * 0.8, w((lo, 0.6), (hand, 0.4))),
        ]
        # Where the sleeve ends along the arm (0 shoulder, 1 wrist).
        reach = outfit.sleeve * (b.upper_arm + b.forearm)
        along = [-0.04, 0.05, b.upper_arm * 0.55, b.upper_arm, b.upper_arm + b.forearm * 0.35,
                 b.upper_arm + b.forearm]
        cut = max(i for i, a in enumerate(along) if a <= reach) if reach > 0 else 0
        if reach > 0.05:
            sleeve = [(r[0], r[1] + 0.012, r[2] + 0.012, r[3]) for r in arm_rings[:cut + 1]]
            end = sh + d * reach
            t = max(0.0, min(1.0, (reach - along[cut]) / max(along[min(cut + 1, 5)] - along[cut], 1e-6)))
            rr = arm_rings[cut][1] + (arm_rings[min(cut + 1, 5)][1] - arm_rings[cut][1]) * t
            wts = arm_rings[cut][3] if t < 0.5 else arm_rings[min(cut + 1, 5)][3]
            sleeve.append((end, rr + 0.018, rr + 0.014, wts))
            if len(sleeve) >= 2:
                m.loft(sleeve, shirt, seg, caps=(True, True), uv_scale=uv)
        m.loft(arm_rings[max(0, cut - 1):] if reach > 0.05 else arm_rings, skin, seg - 2, uv_scale=uv)
        # Hand: palm and curled fingers, the thumb forward.
        ph, pw, pl = b.palm
        rot = frame_matrix(palm, across, d)
        m.box(wr + d * (pl * 0.5), (ph, pw, pl), skin, rot=rot, weights=w((hand, 1)), taper=(0.9, 0.95))
        curl = Matrix.Rotation(math.radians(35), 3, across.cross(d).normalized() * s) @ rot
        m.box(wr + d * (pl * 1.05) - palm * (ph * 0.6), (ph * 0.85, pw * 0.95, pl * 0.6), skin,
              rot=curl, weights=w((hand, 1)), taper=(0.8, 0.9))
        m.box(wr + d * (pl * 0.35) + across * (pw * 0.55) - palm * (ph * 0.5), (ph * 0.8, ph * 0.9, pl * 0.55),
              skin, rot=rot, weights=w((hand, 1)))

    # Legs: trouser legs (torn short where the outfit says), shins, shoes.
    knee_z = b.ankle_z + (b.hip_z - b.ankle_z) * 0.5
    for side, s in SIDES:
        x = s * b.hip_x
        L = b.limb
        up, lo, ft = "UpperLeg" + side, "LowerLeg" + side, "Foot" + side
        leg = [
            ((x * 0.8, 0, b.hip_z + 0.03), L["thigh"] * 1.05, L["thigh"] * 1.1, w(("Hips", 0.7), (up, 0.3))),
            ((x, -0.005, b.hip_z - 0.08), L["thigh"], L["thigh"] * 1.02, w(("Hips", 0.15), (up, 0.85))),
            ((x, -0.008, (b.hip_z + knee_z) * 0.5), L["thigh"] * 0.86, L["thigh"] * 0.9, w((up, 1))),
            ((x, -0.01, knee_z), L["knee"], L["knee"] * 1.05, w((up, 0.5), (lo, 0.5))),
            ((x, 0.005, knee_z - (knee_z - b.ankle_z) * 0.3), L["calf"], L["calf"] * 1.1, w((lo, 1))),
            ((x, 0, b.ankle_z + 0.06), L["ankle"], L["ankle"], w((lo, 1))),
            ((x, 0, b.ankle_z), L["ankle"], L["ankle"], w((lo, 0.6), (ft, 0.4))),
        ]
        n = 2 + max(1, round(outfit.trouser * 5))
        cover = [(r[0], r[1] + 0.01, r[2] + 0.01, r[3]) for r in leg[:n]]
        if n < len(leg):
            last = cover[-1]
            cover[-1] = (last[0], last[1] + 0.012, last[2] + 0.012, last[3])
            m.loft(cover, trousers, seg, caps=(False, True), uv_scale=uv)
            m.loft(leg[n - 2:], skin, seg - 2, uv_scale=uv)
        else:
            m.loft(cover, trousers, seg, caps=(False, True), uv_scale=uv)
        # The shoe: heel under the ankle, toe forward.
        fl = b.foot
        m.box((x, -fl * 0.3, 0.045), (L["ankle"] * 2.3, fl, 0.09), shoes, weights=w((ft, 1)),
              taper=(0.9, 0.8), bevel=0.012)

    return m


@dataclass
class Gait:
    speed: float          # m/s the game moves the body
    cycle: float          # seconds for two steps
    duty: float = 0.6     # share of the cycle a foot is on the ground
    lift: float = 0.08    # how high a swinging ankle rises
    crouch: float = 0.02  # knees bent below the standing height
    sway: float = 0.02    # hips' side sway toward the stance foot
    width: float = 0.0    # feet apart beyond the hips


def foot_track(g, q, ankle_z):
    """Ankle (forward offset -Y, height) and toe pitch of a foot at phase q."""
    s = g.speed * g.duty * g.cycle
    q %= 1.0
    if q < g.duty:
        t = q / g.duty
        y = -s / 2 + s * t
        pitch = anim.keys(t, [(0.0, -6.0), (0.15, 0.0), (0.8, 0.0), (1.0, 14.0)])
        return y, ankle_z, pitch
    t = (q - g.duty) / (1 - g.duty)
    y = s / 2 - s * anim.smooth(t)
    z = ankle_z + g.lift * math.sin(math.pi * t) ** 0.8
    pitch = anim.keys(t, [(0.0, 14.0), (0.35, 25.0), (0.85, -8.0), (1.0, -6.0)])
    return y, z, pitch


def gait_legs(r, b, g, phase, turns, root_xy=(0.0, 0.0), bob=0.0, lead=0.0):
    """Completes `turns` with both legs for phase `phase` of gait `g`, and the
    hips' height that keeps the stance foot planted. Returns (turns, offset)."""
    feet = {}
    for side, s in SIDES:
        q = phase + (0.0 if s > 0 else 0.5) + lead * (0.0 if s > 0 else 1.0)
        feet[side] = (s, foot_track(g, q, b.ankle_z))
    x_off, y_off = root_xy
    leg_len = (r.length("UpperLeg.L") + r.length("LowerLeg.L")) * 0.985
    z = -g.crouch + bob
    # Lower the hips where a straight leg would not reach the planted foot.
    local = {n: rigmod.turn(t) for n, t in turns.items()}
    for side, (s, (y, fz, _)) in feet.items():
        hip = r.joint_position(local, "UpperLeg" + side, Vector((x_off, y_off, 0)))
        dx = (s * (b.hip_x + g.width)) - hip.x
        dy = y - hip.y
        reach = math.sqrt(max(leg_len ** 2 - dx * dx - dy * dy, 0.0))
        z = min(z, fz + reach - hip.z)
    offset = Vector((x_off, y_off, z))
    for side, (s, (y, fz, pitch)) in feet.items():
        turns = rigmod.leg_ik(r, turns, offset, side, (s * (b.hip_x + g.width), y, fz), pitch)
    return turns, offset


def standing_legs(r, b, turns, offset, stance=(0.0, 0.0), width=0.0, pitch=(0.0, 0.0)):
    """Feet planted at their rest places (moved forward by `stance`) under a
    body whose hips are at `offset`."""
    for (side, s), fy, fp in zip(SIDES, stance, pitch):
        turns = rigmod.leg_ik(r, turns, offset, side, (s * (b.hip_x + width), fy, b.ankle_z), fp)
    return turns


def arm(side, shoulder, elbow=(0, 0, 0), hand=(0, 0, 0)):
    """Turns for one arm, given as for the arm at +X (the right); the left one mirrors."""
    f = (lambda t: t) if side == ".R" else rigmod.mirror
    return {"UpperArm" + side: f(shoulder), "LowerArm" + side: f(elbow), "Hand" + side: f(hand)}


def arms(shoulder, elbow=(0, 0, 0), hand=(0, 0, 0), right=None):
    """Both arms, each given as for the arm at +X; `right` (shoulder, elbow,
    hand) when the right arm differs from the left."""
    out = arm(".L", shoulder, elbow, hand)
    out.update(arm(".R", *(right or (shoulder, elbow, hand))))
    return out
