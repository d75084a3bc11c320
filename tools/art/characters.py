"""The lobby's guide: a survivor in a guard's uniform, clean and alive (eyes
that do not glow, warm skin), on the enemies' skeleton, with the clips Idle
(weight shifting, breathing) and Wave (the right hand up, three waves, down).
"""

import math
import os
from dataclasses import replace

from mathutils import Vector

from artlib import anim, bake, export, materials, scene, surfaces
from artlib import humanoid as hu
from artlib.humanoid import Body, Outfit
from artlib.rig import Rig

GUIDE = replace(Body(), height=1.78, hip_z=0.95, neck_z=1.50, chest_z=1.26, spine_z=1.06, shoulder_z=1.45,
                shoulder_x=0.2, arm_spread=12.0)


def _materials(rng):
    def small(s):
        s.normal_size = 128
        return s
    return {
        "Shirt": materials.make("GuideShirt", small(surfaces.cloth((0.20, 0.26, 0.38), rng, 256, grime=0.2, stains=(0.15, 0.18, 0.25)))),
        "Trousers": materials.make("GuideTrousers", small(surfaces.cloth((0.12, 0.13, 0.16), rng, 256, grime=0.2, weave=6))),
        "Skin": materials.make("GuideSkin", small(surfaces.skin((0.78, 0.60, 0.48), rng, 256, veins=0.0, bruise=(0.7, 0.52, 0.42)))),
        "Shoes": materials.make("GuideShoes", surfaces.plain((0.05, 0.05, 0.05), rough=0.3)),
        "Hair": materials.make("GuideHair", surfaces.hair((0.22, 0.15, 0.09), rng)),
        "Eyes": materials.make("GuideEyes", surfaces.plain((0.12, 0.09, 0.07), rough=0.2)),
        "Badge": materials.make("GuideBadge", surfaces.plain((0.8, 0.66, 0.3), rough=0.25, metal=1.0)),
    }


def _upright():
    t = {"Spine": (2, 0, 0), "Head": (-2, 0, 0)}
    t.update(hu.arms((-4, -6, -3), (-10, 0, 0)))
    return t


def build(out_dir):
    scene.reset()
    rng = scene.rng(404)
    b = GUIDE
    r = Rig("Guide", hu.skeleton(b))
    m = hu.build_body("GuideBody", b, Outfit(sleeve=0.95, trouser=1.0, hair_cover=0.62), rng)
    # A badge on the chest and a cap's brim over the brow.
    badge = m.mat("Badge")
    m.box((-0.09, -b.torso[4][2] - 0.012, b.chest_z + 0.12), (0.05, 0.01, 0.06), badge, weights={"Chest": 1.0})
    m.box((0, -b.head[1] * 1.05, b.height - b.head[2] * 0.55), (b.head[0] * 1.7, 0.07, 0.015), m.mat("Hair"),
          weights={"Head": 1.0})
    body = m.finish(_materials(rng))
    r.bind(body)
    bake.atlas(body, "Guide", hu.LOOK)

    def idle(phase):
        shift = anim.wave(phase)
        breath = anim.wave(phase * 2)
        t = anim.add(_upright(), {"Hips": (0, 2 * shift, 2 * shift), "Spine": (breath * 1.2, -1.5 * shift, 0),
                                  "Head": (0, 0, -3 * anim.wave(phase, 0.3))})
        offset = Vector((0.02 * shift, 0, -0.01 - 0.005 * breath))
        return hu.standing_legs(r, b, t, offset, stance=(-0.05, 0.06)), offset

    def wave(phase):
        up = anim.keys(phase, [(0.0, 0.0), (0.2, 1.0), (0.8, 1.0), (1.0, 0.0)])
        # Three waves of the forearm while the arm is up.
        sway = math.sin(max(0.0, min(1.0, (phase - 0.2) / 0.6)) * 6 * math.pi) * up
        t = _upright()
        # The right arm swings out and up (about the front axis), the forearm
        # waves in the same plane.
        t.update(hu.arm(".R", (-15 * up, -135 * up, 0), (0, -(30 + 28 * sway) * up, 0), (0, -12 * sway, 0)))
        t = anim.add(t, {"Spine": (0, -4 * up, 0), "Head": (0, 0, 8 * up)})
        offset = Vector((-0.015 * up, 0, -0.01))
        return hu.standing_legs(r, b, t, offset, stance=(-0.05, 0.06)), offset

    r.clip("Idle", 3.0, idle, loop=True)
    r.clip("Wave", 1.8, wave)
    r.rest_pose()
    export.glb(os.path.join(out_dir, "characters", "guide.glb"), animations=True, tangents=True)
