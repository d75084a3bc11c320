"""The elevator: the car's shell (floor, ceiling, four walls with their door
openings, the warm ceiling lamp), one sliding door panel, the button panel,
one floor button and the floor monitor. The car is the one safe, lit place:
brushed steel, a rubber floor, a warm lamp.

Sizes follow the game's car: 2.4 m inside, 2.6 m high, walls 0.1 m, door
openings 1.1 x 2.1 m in the middle of every wall.
"""

import os

import bpy

from artlib import bake, export, materials, props, scene, surfaces
from artlib.mesh import Builder
from artlib.props import P, box, emissive, lamp_node, panel_steel, tube

W, H, T = 2.4, 2.6, 0.1
DOOR_W, DOOR_H = 1.1, 2.1
LAMP_COLOUR = (1.0, 0.9, 0.74)

# Each wall: the middle of its inner face and the turn that takes forward to its outward normal.
SIDES = (("Front", (0, W / 2, 0), 0), ("Back", (0, -W / 2, 0), 180), ("Right", (W / 2, 0, 0), 90),
         ("Left", (-W / 2, 0, 0), -90))


def _local(side, x, out, up):
    """A point in a wall's frame (x along the wall, out of the car, up) in the car's."""
    import math
    _, c, turn = side
    a = math.radians(turn)
    # turn 0: x -> x, out -> forward; 90: x -> -forward... (forward turns towards +x)
    fx, ff = math.sin(a), math.cos(a)      # the outward direction in (x, forward)
    ax, af = math.cos(a), -math.sin(a)     # the wall's own x
    return (c[0] + ax * x + fx * out, c[1] + af * x + ff * out, up)


def _wall(rng, mats):
    """The front wall, as every wall of the car is: the pieces either side of
    the opening and over it, the jambs and header, the sill, kick plates and
    the handrail; faces no one inside sees are left out."""
    m = Builder("CarWall")
    wall, trim, rail = m.mat("Wall", 1.2), m.mat("Trim", 0.5), m.mat("Rail", 0.3)
    side = SIDES[0]
    hidden = ((0, -1, 0), (0, 0, 1), (0, 0, -1))         # outwards (forward is -y), into the ceiling and the floor
    seg = (W / 2 - DOOR_W / 2)
    for s in (-1, 1):
        m.drop(box(m, _local(side, s * (DOOR_W / 2 + seg / 2), T / 2, H / 2), (seg, T, H), wall), hidden)
        box(m, _local(side, s * (DOOR_W / 2 + 0.03), -0.005, DOOR_H / 2), (0.06, 0.03, DOOR_H), trim, bevel=0.006)
        a = _local(side, s * (DOOR_W / 2 + 0.12), -0.06, 0.95)
        b = _local(side, s * (W / 2 - 0.08), -0.06, 0.95)
        tube(m, a, b, 0.018, rail, 8)
        for p in (a, b):
            tube(m, p, _local(side, s * abs(_dot(side, p)), 0.0, 0.95), 0.01, rail, 6)
        # The kick plate along the bottom.
        box(m, _local(side, s * (DOOR_W / 2 + seg / 2 + 0.03), -0.004, 0.08), (seg - 0.06, 0.01, 0.16), trim)
    m.drop(box(m, _local(side, 0, T / 2, DOOR_H + (H - DOOR_H) / 2), (DOOR_W, T, H - DOOR_H), wall), hidden)
    box(m, _local(side, 0, -0.005, DOOR_H + 0.03), (DOOR_W + 0.12, 0.03, 0.06), trim, bevel=0.006)
    # The sill the doors run on.
    box(m, _local(side, 0, 0.03, 0.004), (DOOR_W + 0.1, 0.12, 0.01), trim, bevel=0.003)
    # A cove light along the top under a steel lip: the band where the walls
    # meet the ceiling glows instead of fading into the dark above the lamp.
    glow = m.mat("LampDiffuser", 0.8)
    box(m, _local(side, 0, -0.012, H - 0.045), (W - 0.12, 0.024, 0.03), glow)
    box(m, _local(side, 0, -0.02, H - 0.066), (W - 0.08, 0.04, 0.012), trim, bevel=0.003)
    return m.finish(mats)


def _turned_copy(obj, quarter_turns):
    """A copy of a finished mesh object turned about the car's vertical axis."""
    import math
    from mathutils import Matrix
    copy = obj.copy()
    copy.data = obj.data.copy()
    copy.data.transform(Matrix.Rotation(math.pi / 2 * quarter_turns, 4, "Z"))
    scene.link(copy)
    return copy


def _satin_steel(rng, size, colour, grime, wear=0.3, nu=2, nv=2):
    """The car's sheets: brushed, clean, partly metal."""
    s = panel_steel(rng, size, colour, nu=nu, nv=nv, grime=grime, wear=wear)
    s.rough = s.rough * 0.9 + 0.05
    return surfaces.part_metal(s, 0.55)


def car(rng):
    mats = {
        "Wall": materials.make("CarWall", _small(_satin_steel(rng, 512, (0.74, 0.72, 0.68), 0.05, wear=0.12), 256)),
        "Trim": materials.make("CarTrim", _small(surfaces.part_metal(surfaces.metal((0.58, 0.57, 0.55), rng, 256, rough=0.25,
                                                                            brushed=True, wear=0.2, grime=0.05), 0.6))),
        "Rail": materials.make("CarRail", surfaces.plain((0.86, 0.70, 0.44), rough=0.22, metal=0.8)),
        "Floor": materials.make("CarFloor", _small(surfaces.tiles((0.36, 0.31, 0.26), rng, 512, 2, 2, grout=(0.16, 0.14, 0.12),
                                                                  width=0.006, rough=0.55, grime=0.2, vary=0.1), 256)),
        "Ceiling": materials.make("CarCeiling", surfaces.tiles((0.88, 0.86, 0.80), rng, 256, 2, 2, width=0.008, rough=0.6,
                                                               grime=0.05)),
        "LampDiffuser": emissive("CarLamp", LAMP_COLOUR),
        "Vent": materials.make("CarVent", surfaces.plain((0.10, 0.10, 0.10), rough=0.7)),
    }
    front = _wall(rng, mats)
    others = [_turned_copy(front, k) for k in (1, 2, 3)]
    # The floor and the ceiling with the lamp's diffuser recessed in its frame and a vent.
    f = Builder("CarFloor")
    f.drop(box(f, (0, 0, -0.005), (W + 2 * T, W + 2 * T, 0.01), f.mat("Floor", 0.6)),
           ((0, 0, -1), (1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0)))
    floor = f.finish(mats)
    c = Builder("CarCeiling")
    ceiling, trim, lamp = c.mat("Ceiling", 0.6), c.mat("Trim", 0.5), c.mat("LampDiffuser", 0.8)
    c.drop(box(c, (0, 0, H + 0.005), (W, W, 0.01), ceiling), ((0, 0, 1),))
    box(c, (0, 0, H - 0.012), (0.8, 0.8, 0.02), lamp)
    for s in (-1, 1):
        box(c, (s * 0.43, 0, H - 0.02), (0.06, 0.92, 0.04), trim, bevel=0.005)
        box(c, (0, s * 0.43, H - 0.02), (0.8, 0.06, 0.04), trim, bevel=0.005)
    for i in range(6):
        box(c, (0.75, -0.75 + i * 0.03 - 0.075, H - 0.006), (0.3, 0.012, 0.012), trim)
    box(c, (0.75, -0.75, H - 0.003), (0.34, 0.2, 0.006), c.mat("Vent", 0.3))
    top = c.finish(mats)
    # Light in the corners and under the rails, the edges of the trims caught:
    # one wall baked with the others round it, and turned to be each of them.
    bake.atlas(front, "CarWall", bake.Look(1024, reach=0.5, occlusion=0.6, wear=0.15, bevel=0.003, grime=0.1,
                                           normal_size=512, surface_size=256), keep=("CarLamp",))
    bake.atlas(floor, "CarFloor", bake.Look(512, reach=0.5, occlusion=0.7, wear=0.0, grime=0.15))
    bake.atlas(top, "CarCeiling", bake.Look(512, reach=0.4, occlusion=0.55, wear=0.1, bevel=0.003, grime=0.05),
               keep=("CarLamp",))
    for o in others:
        bpy.data.objects.remove(o)
    parts = [front, floor, top] + [_turned_copy(front, k) for k in (1, 2, 3)]
    _join(parts, "Car")
    lamp_node("Lamp", (0, 0, H - 0.15), LAMP_COLOUR, 2.2, 6.0)


def _join(objs, name):
    bpy.ops.object.select_all(action="DESELECT")
    for o in objs:
        o.select_set(True)
    bpy.context.view_layer.objects.active = objs[0]
    bpy.ops.object.join()
    objs[0].name = name
    objs[0].data.name = name
    return objs[0]


def _dot(side, p):
    """How far along the wall a car point lies (for the rail's stand-offs)."""
    import math
    a = math.radians(side[2])
    return (p[0] - side[1][0]) * math.cos(a) - (p[1] - side[1][1]) * math.sin(a)


def _small(s, size=128):
    s.normal_size = size
    return s


def door(rng):
    m = Builder("Door")
    steel, dark = m.mat("Door", 1.1), m.mat("Edge", 0.3)
    box(m, (0, 0, DOOR_H / 2), (DOOR_W, 0.04, DOOR_H), steel, bevel=0.004)
    # The rubber on the edge that closes against the jamb (the panel's right:
    # it opens towards its left, behind the wall), and the kick plates.
    box(m, (DOOR_W / 2 - 0.01, 0, DOOR_H / 2), (0.022, 0.046, DOOR_H - 0.01), dark, bevel=0.004)
    for f in (-1, 1):
        box(m, (0, f * 0.022, 0.12), (DOOR_W - 0.06, 0.004, 0.2), m.mat("Kick", 0.3))
    mats = {"Door": materials.make("DoorSteel", _small(_satin_steel(rng, 256, (0.70, 0.69, 0.66), 0.05, 0.15, 1, 1))),
            "Edge": materials.make("DoorEdge", surfaces.plain((0.04, 0.04, 0.04), rough=0.9)),
            "Kick": materials.make("DoorKick", _small(surfaces.metal((0.45, 0.45, 0.46), rng, 128, rough=0.5, brushed=False, wear=0.8, dents=1.0)))}
    m.finish(mats)


def panel(rng):
    m = Builder("Panel")
    plate, frame = m.mat("Plate", 0.4), m.mat("Frame", 0.3)
    # Origin at the plate's centre, its face forward (+Z): the body lies behind.
    box(m, (0, -0.01, 0), (0.3, 0.02, 0.75), plate, bevel=0.002)
    props.frame(m, -0.005, 0.296, 0.756, 0.014, 0.03, frame, 0.003)
    # An engraved maker's strip at the top and a keyhole below.
    box(m, (0, 0.001, 0.33), (0.2, 0.004, 0.03), frame)
    tube(m, (0.09, 0.0, -0.33), (0.09, 0.004, -0.33), 0.012, frame, 10)
    mats = {"Plate": materials.make("PanelPlate", _small(surfaces.metal((0.17, 0.17, 0.19), rng, 256, rough=0.45, brushed=True, wear=0.6))),
            "Frame": materials.make("PanelFrame", surfaces.plain((0.55, 0.55, 0.57), rough=0.25, metal=1.0))}
    m.finish(mats)


def button(rng):
    m = Builder("Button")
    face, bezel = m.mat("Face", 0.1), m.mat("Bezel", 0.1)
    # Face at the origin facing forward; the body sinks 3 cm behind it.
    box(m, (0, -0.013, 0), (0.07, 0.026, 0.07), face, bevel=0.006)
    props.frame(m, -0.015, 0.07, 0.07, 0.007, 0.03, bezel)
    mats = {"Face": materials.make("ButtonFace", surfaces.plain((0.85, 0.85, 0.82), rough=0.35)),
            "Bezel": materials.make("ButtonBezel", surfaces.plain((0.6, 0.6, 0.62), rough=0.2, metal=1.0))}
    m.finish(mats)


def monitor(rng):
    m = Builder("Monitor")
    screen, housing = m.mat("Screen", 0.6), m.mat("Housing", 0.3)
    # A 0.5 x 0.3 m screen in a bezel, the housing behind it.
    box(m, (0, -0.002, 0), (0.5, 0.004, 0.3), screen)
    box(m, (0, -0.03, 0), (0.56, 0.05, 0.36), housing, bevel=0.01)
    props.frame(m, 0.003, 0.5, 0.3, 0.025, 0.012, housing, 0.003)
    mats = {"Screen": materials.make("Screen", surfaces.Surface((0.02, 0.025, 0.03), rough=0.08, metal=0.0,
                                                                emissive=(0.02, 0.03, 0.05))),
            "Housing": materials.make("MonitorHousing", _small(surfaces.painted((0.12, 0.12, 0.13), rng, 128, rough=0.5)))}
    m.finish(mats)


MODELS = (("car", car, 21), ("door", door, 22), ("panel", panel, 23), ("button", button, 24), ("monitor", monitor, 25))


def build(out_dir):
    for name, make, seed in MODELS:
        scene.reset()
        make(scene.rng(seed))
        export.glb(os.path.join(out_dir, "elevator", name + ".glb"), tangents=name == "car")
