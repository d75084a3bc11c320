"""The three infected office workers: walker, runner and brute.

Each is one skinned mesh on the game's skeleton with the clips Idle, Walk,
Run, Attack, Hit and Death. They read apart by silhouette: the walker of
average build, stooped, one arm reaching; the runner lean, long-limbed and
hunched forward; the brute a head taller, broad and heavy-shouldered, fists
hanging low. Walk keeps the game's speed and cycle; Attack lands its blow at
the fraction the game strikes at.
"""

import math
import os
from dataclasses import replace

from mathutils import Vector

from artlib import anim, bake, export, materials, scene, surfaces
from artlib import humanoid as hu
from artlib.humanoid import Body, Gait, Outfit, arms
from artlib.rig import Rig

# -- bodies ------------------------------------------------------------------

WALKER = Body()

RUNNER = replace(
    Body(), height=1.70, hip_z=0.95, hip_x=0.08, spine_z=1.05, chest_z=1.23, neck_z=1.43, shoulder_x=0.175,
    shoulder_z=1.385, upper_arm=0.33, forearm=0.31, hand=0.11, foot=0.25, head=(0.082, 0.098, 0.112),
    torso=((-0.10, 0.125, 0.09, 0.0), (0.0, 0.14, 0.095, 0.0), (0.10, 0.12, 0.085, 0.0), (0.20, 0.13, 0.09, 0.0),
           (0.29, 0.15, 0.10, 0.0), (0.40, 0.165, 0.10, 0.0), (0.47, 0.15, 0.09, 0.005)),
    neck_r=0.045, arm_spread=12.0,
    limb={"thigh": 0.07, "knee": 0.05, "calf": 0.05, "ankle": 0.036, "upper": 0.045, "elbow": 0.035,
          "forearm": 0.037, "wrist": 0.027},
    palm=(0.025, 0.078, 0.105))

BRUTE = replace(
    Body(), height=2.10, hip_z=1.06, hip_x=0.135, ankle_z=0.10, spine_z=1.19, chest_z=1.44, neck_z=1.74,
    shoulder_x=0.31, shoulder_z=1.68, upper_arm=0.37, forearm=0.34, hand=0.13, foot=0.32,
    head=(0.098, 0.112, 0.125),
    torso=((-0.10, 0.22, 0.15, 0.0), (0.0, 0.235, 0.165, 0.0), (0.13, 0.23, 0.175, -0.02), (0.27, 0.25, 0.18, -0.03),
           (0.42, 0.29, 0.17, -0.02), (0.56, 0.32, 0.16, 0.0), (0.66, 0.25, 0.13, 0.01)),
    neck_r=0.085, arm_spread=18.0,
    limb={"thigh": 0.125, "knee": 0.085, "calf": 0.09, "ankle": 0.06, "upper": 0.09, "elbow": 0.07,
          "forearm": 0.075, "wrist": 0.05},
    palm=(0.045, 0.115, 0.125), segments=12)

# -- looks (sRGB) --------------------------------------------------------------
# Eyes glow a pale, sick yellow: nothing on an enemy glows red, so a hit never
# reads as an eye.

LOOKS = {
    "walker": dict(shirt=(0.46, 0.52, 0.60), trousers=(0.16, 0.16, 0.18), skin=(0.55, 0.60, 0.52),
                   shoes=(0.10, 0.08, 0.07), hair=(0.20, 0.17, 0.14), eyes=(0.95, 0.92, 0.55),
                   tie=(0.12, 0.20, 0.30), sleeve=0.72, trouser=1.0, hair_cover=0.55),
    "runner": dict(shirt=(0.62, 0.50, 0.26), trousers=(0.18, 0.22, 0.32), skin=(0.62, 0.62, 0.56),
                   shoes=(0.30, 0.30, 0.30), hair=(0.10, 0.09, 0.08), eyes=(0.85, 0.95, 0.70),
                   tie=None, sleeve=0.30, trouser=0.62, hair_cover=0.72),
    "brute": dict(shirt=(0.30, 0.36, 0.42), trousers=(0.24, 0.25, 0.22), skin=(0.52, 0.50, 0.46),
                  shoes=(0.08, 0.07, 0.06), hair=None, eyes=(1.0, 0.86, 0.45),
                  tie=None, sleeve=0.42, trouser=1.0, hair_cover=0.0),
}

# Walk: the speed and cycle the game moves each kind at; Run: a faster gait
# of the same body.
GAITS = {
    "walker": (Gait(0.9, 1.1, duty=0.62, lift=0.05, crouch=0.04, sway=0.035),
               Gait(1.8, 0.8, duty=0.45, lift=0.11, crouch=0.07, sway=0.03)),
    "runner": (Gait(2.4, 0.6, duty=0.38, lift=0.16, crouch=0.09, sway=0.02),
               Gait(3.6, 0.5, duty=0.32, lift=0.2, crouch=0.1, sway=0.015)),
    "brute": (Gait(0.6, 1.5, duty=0.66, lift=0.08, crouch=0.05, sway=0.06, width=0.03),
              Gait(1.4, 1.0, duty=0.5, lift=0.12, crouch=0.08, sway=0.05, width=0.03)),
}

# The fraction of Attack at which the blow lands, and each clip's length in
# seconds (the game stretches them over its states).
HIT_AT = {"walker": 0.50, "runner": 0.45, "brute": 0.60}
LENGTHS = {"walker": dict(Idle=1.5, Attack=1.2, Hit=0.3, Death=1.6),
           "runner": dict(Idle=1.0, Attack=0.8, Hit=0.3, Death=1.2),
           "brute": dict(Idle=1.2, Attack=1.8, Hit=0.35, Death=2.2)}

BODIES = {"walker": WALKER, "runner": RUNNER, "brute": BRUTE}
SEEDS = {"walker": 101, "runner": 202, "brute": 303}


def _small_normals(surface):
    surface.normal_size = 128
    return surface


def _materials(kind, rng):
    look = LOOKS[kind]
    out = {
        "Shirt": materials.make(kind + "_Shirt", _small_normals(surfaces.cloth(look["shirt"], rng, 256, grime=0.7))),
        "Trousers": materials.make(kind + "_Trousers", _small_normals(surfaces.cloth(look["trousers"], rng, 256, grime=0.5, weave=6))),
        "Skin": materials.make(kind + "_Skin", _small_normals(surfaces.skin(look["skin"], rng, 256))),
        "Shoes": materials.make(kind + "_Shoes", surfaces.plain(look["shoes"], rough=0.45)),
        "Eyes": materials.make(kind + "_Eyes", surfaces.plain((0.3, 0.3, 0.2), rough=0.3, emissive=look["eyes"])),
    }
    if look["hair"]:
        out["Hair"] = materials.make(kind + "_Hair", surfaces.hair(look["hair"], rng))
    if look["tie"]:
        out["Tie"] = materials.make(kind + "_Tie", surfaces.cloth(look["tie"], rng, 64, grime=0.3, weave=4))
    return out


def _extras(kind, m, b, rng):
    """What makes each kind itself beyond its proportions: the walker's tie and
    torn shirt tail, the runner's shreds, the brute's shoulder mass and belt."""
    shirt = m.mat("Shirt")
    look = LOOKS[kind]
    front = -b.torso[4][2] - 0.01
    if look["tie"]:
        tie = m.mat("Tie")
        m.box((0, front + 0.008, b.chest_z + 0.08), (0.05, 0.012, 0.26), tie, weights={"Chest": 0.6, "Spine": 0.4},
              taper=(0.6, 1.0))
        m.box((0, front + 0.004, b.neck_z - 0.03), (0.04, 0.02, 0.035), tie, weights={"Chest": 1.0})
    # Shreds hanging from the hem: the torn shirt.
    count = {"walker": 6, "runner": 9, "brute": 5}[kind]
    hem = b.torso[2]
    for i in range(count):
        a = 2 * math.pi * (i + rng.random_sample() * 0.6) / count
        rx, ry = hem[1] + 0.01, hem[2] + 0.01
        p = Vector((math.cos(a) * rx, math.sin(a) * ry, b.hip_z + hem[0] - 0.04 - rng.random_sample() * 0.04))
        length = 0.06 + rng.random_sample() * 0.1
        m.box(p - Vector((0, 0, length * 0.3)), (0.05 + 0.03 * rng.random_sample(), 0.012, length), shirt,
              rot=hu.Matrix.Rotation(a + math.pi / 2, 3, "Z"), weights={"Hips": 0.7, "Spine": 0.3},
              taper=(0.3, 1.0))
    if kind == "brute":
        # Heavy trapezius from neck to shoulders, and a work belt.
        for s in (1, -1):
            m.loft([((s * 0.05, 0.01, b.neck_z - 0.02), 0.08, 0.07, {"Chest": 1.0}),
                    ((s * 0.2, 0.01, b.shoulder_z + 0.02), 0.1, 0.085, {"Chest": 0.8, "UpperArm" + (".R" if s > 0 else ".L"): 0.2}),
                    ((s * 0.31, 0.0, b.shoulder_z - 0.02), 0.085, 0.08, {"Chest": 0.4, "UpperArm" + (".R" if s > 0 else ".L"): 0.6})],
                   shirt, 8, uv_scale=0.45)
        belt = m.mat("Shoes")
        m.loft([((0, 0, b.hip_z + 0.07), b.torso[1][1] + 0.02, b.torso[1][2] + 0.02, {"Hips": 1.0}),
                ((0, 0, b.hip_z + 0.13), b.torso[2][1] + 0.02, b.torso[2][2] + 0.02, {"Hips": 0.6, "Spine": 0.4})],
               belt, 14, caps=(False, False))
    if kind == "runner":
        # A torn flap of the shirt's back, and a ripped sleeve end.
        m.box((0, b.torso[4][2] + 0.015, b.chest_z - 0.05), (0.14, 0.01, 0.16), shirt,
              rot=hu.Matrix.Rotation(math.radians(-12), 3, "X"), weights={"Spine": 0.5, "Chest": 0.5},
              taper=(0.5, 1.0))


# -- clips -------------------------------------------------------------------

def _style(kind):
    """Posture: spine and chest lean, head lift to look ahead, and the arms."""
    if kind == "walker":
        return dict(spine=(20, 0, 0), chest=(14, 0, 4), neck=(-12, 0, 0), head=(-14, 0, -6),
                    left=((-88, 6, 8), (-14, 0, 0), (15, 0, 0)),       # reaching ahead
                    right=((-8, -2, -2), (-12, 0, 0), (8, 0, 0)))     # hanging limp
    # (Each arm's turns are given as for the arm at +X; arms() mirrors the left.)
    if kind == "runner":
        return dict(spine=(24, 0, 0), chest=(14, 0, 0), neck=(-16, 0, 0), head=(-18, 0, 0),
                    left=((-30, -4, 10), (-55, 0, 0), (20, 0, 0)),
                    right=((-30, -4, 10), (-55, 0, 0), (20, 0, 0)))
    return dict(spine=(8, 0, 0), chest=(6, 0, 0), neck=(4, 0, 0), head=(-10, 0, 0),
                left=((-6, -10, -4), (-14, 0, 0), (0, 0, 0)),
                right=((-6, -10, -4), (-14, 0, 0), (0, 0, 0)))


def _posture(kind, extra=None):
    st = _style(kind)
    t = {"Spine": st["spine"], "Chest": st["chest"], "Neck": st["neck"], "Head": st["head"]}
    t.update(arms(*st["left"], right=st["right"]))
    return anim.add(t, extra or {})


def _walk(kind, r, b, g, running):
    heavy = kind == "brute"

    def pose(phase):
        sw = anim.wave(phase)                # +: left leg forward half
        sw2 = anim.wave(phase * 2, 0.25)
        twist = 6 if not running else 9
        t = {
            "Hips": (0, sw * 3, sw * twist),
            "Spine": (sw2 * (1.5 if not heavy else 3), 0, -sw * twist * 0.5),
            "Chest": (0, -sw * (2 if not heavy else 5), -sw * twist * 0.7),
            "Head": (sw2 * 2, 0, sw * twist * 0.6),
        }
        # Arms swing against the legs; the walker's reaching arm only bobs.
        swing = {"walker": 8, "runner": 48 if running else 42, "brute": 18}[kind]
        if kind == "walker":
            t.update(hu.arm(".L", (sw2 * 4, 0, 0)))
            t.update(hu.arm(".R", (sw * swing, 0, 0), (-abs(sw) * 8, 0, 0)))
        else:
            t.update(hu.arm(".L", (sw * swing, 0, 0), (-max(sw, 0) * 25, 0, 0)))
            t.update(hu.arm(".R", (-sw * swing, 0, 0), (-max(-sw, 0) * 25, 0, 0)))
        if kind == "runner":
            # The lurch: a jerk of the shoulders and head every other step.
            jerk = max(0.0, anim.wave(phase, 0.1)) ** 3
            t = anim.add(t, {"Chest": (6 * jerk, 0, 8 * jerk), "Head": (-4 * jerk, 0, -10 * jerk)})
        t = anim.add(_posture(kind), t)
        # The brute's heavy tread: it sinks onto each planted foot.
        bob = -abs(sw2) * 0.0 if not heavy else -0.025 * max(0.0, anim.wave(phase * 2, 0.05))
        x = -g.sway * math.cos(2 * math.pi * phase)
        return hu.gait_legs(r, b, g, phase, t, root_xy=(x, 0.0), bob=bob)

    return pose


def _idle(kind, r, b):
    def pose(phase):
        breath = anim.wave(phase)
        heavy = kind == "brute"
        t = {
            "Hips": (0, 0, 2 * anim.wave(phase, 0.3)),
            "Spine": (breath * (1.5 if not heavy else 2.5), 0, 0),
            "Chest": (-breath * 2, 1.5 * anim.wave(phase, 0.2), 0),
            "Head": (breath * 2, 0, 4 * anim.wave(phase, 0.6)),
        }
        if kind == "runner":
            # Twitchy: a quick snap of the head at a third of the loop.
            snap = math.exp(-((phase - 0.35) * 14) ** 2)
            t = anim.add(t, {"Head": (-6 * snap, 0, 18 * snap), "Neck": (0, 0, 8 * snap)})
        if kind == "brute":
            # Leans back a little, ready to swing; shoulders heave.
            t = anim.add(t, {"Spine": (-8, 0, 0), "UpperArm.L": (0, -4 * breath, 0),
                             "UpperArm.R": (0, 4 * breath, 0)})
        sway = anim.wave(phase, 0.1) * (0.015 if kind != "brute" else 0.02)
        t = anim.add(_posture(kind), t)
        offset = Vector((sway, 0, -0.03 - 0.01 * (breath + 1) * 0.5))
        return hu.standing_legs(r, b, t, offset, stance=(-0.08, 0.1)), offset

    return pose


def _attack(kind, r, b):
    hit = HIT_AT[kind]

    def pose(phase):
        # Wind up, strike at `hit`, recover to the idle posture.
        if kind == "walker":
            ks = [(0.0, 0.0), (hit * 0.65, -1.0), (hit, 1.0), (hit + 0.15, 0.9), (1.0, 0.0)]
            k = anim.keys(phase, ks)
            up, down = max(-k, 0), max(k, 0)
            t = {"Spine": (-10 * up + 22 * down, 0, 6 * up), "Chest": (-8 * up + 12 * down, 0, 10 * up),
                 "Head": (6 * up - 8 * down, 0, 0)}
            t.update(hu.arm(".L", (-70 * up + 10 * down, -10 * up, -20 * up), (-40 * up, 0, 0)))
            t.update(hu.arm(".R", (-130 * up - 60 * down, 0, 0), (-30 * up - 10 * down, 0, 0)))
            lunge = 0.12 * down
        elif kind == "runner":
            ks = [(0.0, 0.0), (hit * 0.6, -1.0), (hit, 1.0), (hit + 0.2, 0.8), (1.0, 0.0)]
            k = anim.keys(phase, ks)
            up, down = max(-k, 0), max(k, 0)
            t = {"Spine": (14 * up + 10 * down, 0, 0), "Chest": (10 * up - 4 * down, 0, 0),
                 "Head": (-12 * up - 10 * down, 0, 0)}
            t.update(hu.arms((-40 * up - 60 * down, -20 * up, 20 * up - 10 * down), (-60 * up + 30 * down, 0, 0),
                             (30 * up, 0, 0)))
            lunge = 0.22 * down
        else:
            ks = [(0.0, 0.0), (hit * 0.7, -1.0), (hit, 1.0), (hit + 0.2, 0.85), (1.0, 0.0)]
            k = anim.keys(phase, ks)
            up, down = max(-k, 0), max(k, 0)
            t = {"Spine": (-14 * up + 26 * down, 0, 0), "Chest": (-10 * up + 14 * down, 0, 0),
                 "Head": (10 * up - 14 * down, 0, 0)}
            t.update(hu.arms((-165 * up - 60 * down, 14 * up, 0), (-50 * up - 10 * down, 0, 0)))
            lunge = 0.08 * down
        t = anim.add(_posture(kind), t)
        offset = Vector((0, -lunge * 0.5, -0.03 - (0.06 if kind == "brute" else 0.04) * max(k, 0)))
        return hu.standing_legs(r, b, t, offset, stance=(-0.08 - lunge, 0.1)), offset

    return pose


def _hit(kind, r, b):
    idle = _idle(kind, r, b)

    def pose(phase):
        k = anim.keys(phase, [(0.0, 0.0), (0.25, 1.0), (1.0, 0.0)])
        t = {"Spine": (-10 * k, 0, 4 * k), "Chest": (-10 * k, 0, -6 * k), "Neck": (-8 * k, 0, 0),
             "Head": (-18 * k, 0, 10 * k)}
        t.update(hu.arms((-25 * k, -10 * k, 0), (-20 * k, 0, 0)))
        base_turns, base_offset = idle(0.0)
        # Start from the idle pose's upper body and add the flinch.
        st = anim.add(_posture(kind), t)
        offset = Vector((0, 0.04 * k, -0.03 - 0.02 * k))
        return hu.standing_legs(r, b, st, offset, stance=(-0.08, 0.1)), offset

    return pose


def _death(kind, r, b):
    hip_rest = b.hip_z
    lying = b.limb["thigh"] * 1.2   # the pelvis' height above the floor when it lies

    def pose(phase):
        # Knees give, the body topples back, lands and settles still.
        k_knee = anim.keys(phase, [(0.0, 0.0), (0.25, 1.0), (0.55, 0.4), (0.75, 0.1), (1.0, 0.1)])
        k_fall = anim.keys(phase, [(0.0, 0.0), (0.15, 0.05), (0.6, 1.0), (0.68, 1.04), (0.78, 1.0), (1.0, 1.0)])
        t = {
            "Hips": (-88 * k_fall, 0, 6 * k_fall),
            "Spine": (12 * k_knee - 4 * k_fall, 0, 0),
            "Chest": (6 * k_knee, 0, 0),
            "Neck": (0, 0, 0),
            "Head": (-10 * k_knee + 14 * k_fall, 0, 25 * k_fall),
            "UpperLeg.L": (-70 * k_knee + 10 * k_fall, 0, 0), "LowerLeg.L": (110 * k_knee, 0, 0),
            "Foot.L": (-30 * k_knee + 40 * k_fall, 0, 0),
            "UpperLeg.R": (-50 * k_knee + 4 * k_fall, 0, -8 * k_fall), "LowerLeg.R": (80 * k_knee + 15 * k_fall, 0, 0),
            "Foot.R": (-20 * k_knee + 45 * k_fall, 0, 0),
        }
        t.update(hu.arm(".L", (-60 * k_knee - 30 * k_fall, 40 * k_fall, 30 * k_fall), (-30 * k_knee, 0, 0)))
        t.update(hu.arm(".R", (-40 * k_knee - 20 * k_fall, 60 * k_fall, 10 * k_fall), (-20 * k_knee - 10 * k_fall, 0, 0)))
        drop = anim.keys(phase, [(0.0, 0.0), (0.25, 0.28), (0.6, hip_rest - lying), (0.68, hip_rest - lying + 0.03),
                                 (0.76, hip_rest - lying), (1.0, hip_rest - lying)])
        back = anim.keys(phase, [(0.0, 0.0), (0.25, 0.05), (0.6, 0.35), (1.0, 0.35)])
        st = anim.add(_posture(kind) if phase < 0.01 else anim.scale(_posture(kind), 1 - k_fall), t)
        return st, Vector((0, back, -drop))

    return pose


def build_kind(kind, out_dir):
    scene.reset()
    rng = scene.rng(SEEDS[kind])
    b = BODIES[kind]
    look = LOOKS[kind]
    mats = _materials(kind, rng)
    outfit = Outfit(sleeve=look["sleeve"], trouser=look["trouser"], hair="Hair" if look["hair"] else None,
                    hair_cover=look["hair_cover"])
    r = Rig(kind.capitalize(), hu.skeleton(b))
    m = hu.build_body(kind.capitalize() + "Body", b, outfit, rng)
    _extras(kind, m, b, rng)
    body = m.finish(mats)
    r.bind(body)
    bake.atlas(body, kind.capitalize(), hu.LOOK)
    walk, run = GAITS[kind]
    lengths = LENGTHS[kind]
    r.clip("Idle", lengths["Idle"], _idle(kind, r, b), loop=True)
    r.clip("Walk", walk.cycle, _walk(kind, r, b, walk, False), loop=True)
    r.clip("Run", run.cycle, _walk(kind, r, b, run, True), loop=True)
    r.clip("Attack", lengths["Attack"], _attack(kind, r, b))
    r.clip("Hit", lengths["Hit"], _hit(kind, r, b))
    r.clip("Death", lengths["Death"], _death(kind, r, b))
    r.rest_pose()
    export.glb(os.path.join(out_dir, "enemies", kind + ".glb"), animations=True, tangents=True)


def build(out_dir):
    for kind in ("walker", "runner", "brute"):
        build_kind(kind, out_dir)
