"""The building: a corridor of a dark office floor beyond an elevator door,
the lobby (a lit hall where the weapons stand on pedestals), a pedestal with
its name plate, and the title's dark stage.

Positions are (x right, forward, up) in metres; forward is glTF's +Z.
"""

import math
import os

from artlib import export, materials, paint, scene, surfaces
from artlib.mesh import Builder
from artlib.props import P, box, emissive, frame, lamp_node, panel_steel, tube

CW, CH, CL = 2.6, 2.7, 13.0             # the corridor: width, height, length
CORRIDOR_LIGHT = (0.72, 0.78, 1.0)      # cold tubes
LOBBY_LIGHT = (1.0, 0.9, 0.75)


def _small(s, size=128):
    s.normal_size = size
    return s


def _office_door(m, side, fwd, mats, ajar=False):
    """An office door in its frame on the wall at x = side * CW / 2."""
    x = side * (CW / 2 - 0.02)
    wood, trim, glass, metal = mats
    box(m, (x, fwd, 1.02), (0.05, 0.9, 2.04), wood, bevel=0.005)
    box(m, (x - side * 0.026, fwd + 0.22, 1.55), (0.01, 0.28, 0.5), glass)
    for s in (-1, 1):
        box(m, (x, fwd + s * 0.5, 1.06), (0.09, 0.08, 2.12), trim, bevel=0.006)
    box(m, (x, fwd, 2.16), (0.09, 1.08, 0.08), trim, bevel=0.006)
    tube(m, (x - side * 0.03, fwd - 0.36, 1.0), (x - side * 0.08, fwd - 0.36, 1.0), 0.012, metal, 6)
    tube(m, (x - side * 0.08, fwd - 0.36, 1.0), (x - side * 0.08, fwd - 0.24, 1.0), 0.01, metal, 6)


def _chair(m, c, turn, tilt, mats):
    """An office chair lying where it fell: seat, back, column, five-star base."""
    fabric, metal = mats
    rot_axis, deg = tilt
    import mathutils
    base = mathutils.Matrix.Rotation(math.radians(-turn), 3, "Z") @ mathutils.Matrix.Rotation(math.radians(deg), 3, rot_axis)
    origin = P(*c)

    def put(local_c, size, mat, bevel=0.01):
        p = origin + base @ P(*local_c)
        m.box(p, size, mat, rot=base, bevel=bevel)

    put((0, 0, 0.45), (0.48, 0.46, 0.08), fabric, 0.02)
    put((0, -0.22, 0.78), (0.44, 0.06, 0.5), fabric, 0.02)
    put((0, -0.18, 0.5), (0.05, 0.04, 0.12), metal)
    put((0, 0, 0.26), (0.05, 0.05, 0.34), metal, 0.0)
    for i in range(5):
        a = 2 * math.pi * i / 5
        leg = base @ mathutils.Matrix.Rotation(a, 3, "Z")
        p = origin + base @ P(0, 0, 0.07) + leg @ P(0, 0.17, 0)
        m.box(p, (0.04, 0.32, 0.03), metal, rot=leg)


def _cardboard(m, c, size, turn, mat, tape):
    box(m, c, size, mat, turn=turn, bevel=0.004)
    box(m, (c[0], c[1], c[2] + size[2] / 2 + 0.001), (0.05, size[1] + 0.004, 0.003), tape, turn=turn)


def corridor(rng):
    m = Builder("Corridor")
    carpet, wall, lower, ceiling = m.mat("Carpet", 2.0), m.mat("Wall", 1.5), m.mat("Wainscot", 1.0), m.mat("Ceiling", 1.2)
    trim, lamp, dead = m.mat("Trim", 0.5), m.mat("LampTube", 0.5), m.mat("DeadTube", 0.5)
    wood, glass, metal = m.mat("DoorWood", 1.0), m.mat("Glass", 0.5), m.mat("Metal", 0.3)
    cork, paper, box_mat, tape = m.mat("Cork", 0.6), m.mat("Paper", 0.3), m.mat("Cardboard", 0.5), m.mat("Tape", 0.2)
    plastic, water, fabric, exit_sign = m.mat("Plastic", 0.4), m.mat("Water", 0.3), m.mat("Fabric", 0.4), m.mat("Exit", 0.3)
    t = 0.1
    box(m, (0, CL / 2, -t / 2), (CW + 2 * t, CL, t), carpet)
    box(m, (0, CL / 2, CH + t / 2), (CW + 2 * t, CL, t), ceiling)
    for s in (-1, 1):
        box(m, (s * (CW + t) / 2, CL / 2, CH / 2), (t, CL, CH), wall)
        box(m, (s * (CW / 2 - 0.008), CL / 2, 0.5), (0.016, CL, 1.0), lower)       # lower panelling
        box(m, (s * (CW / 2 - 0.02), CL / 2, 1.0), (0.04, CL, 0.04), trim, bevel=0.006)  # dado rail
        box(m, (s * (CW / 2 - 0.015), CL / 2, 0.05), (0.03, CL, 0.1), trim)         # skirting
    box(m, (0, CL + t / 2, CH / 2), (CW, t, CH), wall)
    # The fire exit at the far end under its green sign.
    box(m, (0, CL - 0.03, 1.05), (1.0, 0.05, 2.1), m.mat("ExitDoor", 1.0), bevel=0.005)
    box(m, (0, CL - 0.06, 1.0), (0.8, 0.04, 0.05), metal, bevel=0.01)               # push bar
    box(m, (0, CL - 0.05, 2.35), (0.36, 0.04, 0.14), exit_sign, bevel=0.004)
    # Ceiling tubes every three metres; the third hangs broken from one end.
    for i, fwd in enumerate((1.5, 4.5, 7.5, 10.5)):
        if i == 2:
            hang = 28.0
            box(m, (0.0, fwd + 0.45 * math.cos(math.radians(hang)) - 0.45, CH - 0.25),
                (0.3, 1.2, 0.05), dead, tilt=("X", hang))
            tube(m, (0.1, fwd - 0.6, CH), (0.1, fwd - 0.58, CH - 0.06), 0.004, metal, 4)
            box(m, (0.6, fwd + 1.2, CH - 0.005), (0.6, 0.6, 0.01), m.mat("Hole", 0.6))   # a missing tile
        else:
            box(m, (0, fwd, CH - 0.03), (0.34, 1.2, 0.06), lamp)
            frame_box = (0.4, 1.26, 0.02)
            box(m, (0, fwd, CH - 0.01), frame_box, trim)
        lamp_node("Light%d" % (i + 1), (0, fwd, CH - 0.3), CORRIDOR_LIGHT, 0.25 if i == 2 else 1.6, 9.0)
    # Office doors along both walls.
    door_mats = (wood, trim, glass, metal)
    _office_door(m, -1, 3.4, door_mats)
    _office_door(m, 1, 6.6, door_mats)
    _office_door(m, -1, 9.8, door_mats)
    # A notice board with its papers.
    x = CW / 2 - 0.03
    box(m, (x, 3.6, 1.5), (0.03, 1.1, 0.7), cork, bevel=0.006)
    for _ in range(7):
        f = 3.6 + (rng.random_sample() - 0.5) * 0.9
        u = 1.5 + (rng.random_sample() - 0.5) * 0.45
        box(m, (x - 0.018, f, u), (0.003, 0.16, 0.22), paper, tilt=("X", (rng.random_sample() - 0.5) * 20))
    # The water cooler, its bottle half empty.
    wx = -CW / 2 + 0.25
    box(m, (wx, 5.6, 0.5), (0.3, 0.3, 1.0), plastic, bevel=0.02)
    tube(m, (wx, 5.6, 1.0), (wx, 5.6, 1.4), 0.13, water, 10, r1=0.13)
    tube(m, (wx, 5.6, 1.4), (wx, 5.6, 1.45), 0.13, water, 10, r1=0.04)
    box(m, (wx + 0.16, 5.6, 0.8), (0.04, 0.06, 0.06), metal)
    # Fallen chairs, boxes and scattered paper.
    _chair(m, (0.55, 5.0, 0.25), 40, ("Y", 90), (fabric, metal))
    _chair(m, (-0.5, 8.6, 0.0), -20, ("X", 0), (fabric, metal))
    _chair(m, (0.2, 11.3, 0.24), 160, ("Y", -88), (fabric, metal))
    for c, size, turn in (((0.9, 8.0, 0.2), (0.5, 0.4, 0.4), 12), ((0.95, 8.05, 0.58), (0.42, 0.34, 0.36), -8),
                          ((0.7, 8.6, 0.17), (0.4, 0.4, 0.34), 35), ((-0.9, 11.8, 0.22), (0.6, 0.45, 0.44), -5),
                          ((-0.35, 2.2, 0.12), (0.32, 0.26, 0.24), 60)):
        _cardboard(m, c, size, turn, box_mat, tape)
    for _ in range(14):
        f = 1.0 + rng.random_sample() * 11.5
        xx = (rng.random_sample() - 0.5) * 2.0
        box(m, (xx, f, 0.002), (0.21, 0.3, 0.002), paper, turn=rng.random_sample() * 180)

    mats = {
        "Carpet": materials.make("CorridorCarpet", _small(surfaces.carpet((0.24, 0.26, 0.30), rng, 512), 256)),
        "Wall": materials.make("CorridorWall", _small(surfaces.concrete((0.52, 0.52, 0.48), rng, 256, grime=0.8, cracks=0.5))),
        "Wainscot": materials.make("CorridorWainscot", _small(surfaces.tiles((0.30, 0.32, 0.30), rng, 256, 2, 1, width=0.01,
                                                                            rough=0.5, grime=0.9, vary=0.15))),
        "Ceiling": materials.make("CorridorCeiling", _small(surfaces.tiles((0.55, 0.55, 0.52), rng, 256, 2, 2, width=0.012,
                                                                          rough=0.9, grime=0.7, vary=0.2))),
        "Trim": materials.make("CorridorTrim", surfaces.plain((0.16, 0.15, 0.14), rough=0.5)),
        "LampTube": emissive("CorridorLamp", CORRIDOR_LIGHT),
        "DeadTube": materials.make("DeadTube", surfaces.plain((0.55, 0.56, 0.6), rough=0.3)),
        "DoorWood": materials.make("OfficeDoor", _small(surfaces.wood((0.34, 0.24, 0.16), rng, 256))),
        "Glass": materials.make("DoorGlass", surfaces.plain((0.04, 0.05, 0.06), rough=0.1)),
        "Metal": materials.make("CorridorMetal", surfaces.plain((0.5, 0.5, 0.5), rough=0.35, metal=1.0)),
        "Cork": materials.make("Cork", _small(surfaces.concrete((0.55, 0.40, 0.25), rng, 128, grime=0.3, cracks=0.0), 64)),
        "Paper": materials.make("Paper", surfaces.plain((0.78, 0.77, 0.72), rough=0.9)),
        "Cardboard": materials.make("Cardboard", _small(surfaces.cloth((0.52, 0.40, 0.26), rng, 128, grime=0.5, weave=16), 64)),
        "Tape": materials.make("Tape", surfaces.plain((0.6, 0.5, 0.35), rough=0.4)),
        "Plastic": materials.make("CoolerPlastic", surfaces.plain((0.75, 0.75, 0.72), rough=0.45)),
        "Water": materials.make("CoolerBottle", surfaces.plain((0.35, 0.55, 0.7), rough=0.1)),
        "Fabric": materials.make("ChairFabric", _small(surfaces.cloth((0.12, 0.13, 0.16), rng, 128, grime=0.6, weave=4), 64)),
        "Exit": emissive("ExitSign", (0.1, 0.85, 0.35), base=(0.1, 0.5, 0.2)),
        "ExitDoor": materials.make("ExitDoor", _small(surfaces.painted((0.35, 0.37, 0.36), rng, 128, chips=0.5))),
        "Hole": materials.make("CeilingHole", surfaces.plain((0.01, 0.01, 0.01), rough=1.0)),
    }
    m.finish(mats)


# -- the lobby ---------------------------------------------------------------

LW, LD, LH = 8.0, 7.0, 3.2
LOBBY_LAMPS = ((-1.8, -1.2, 2.9, 2.4), (1.8, -1.2, 2.9, 2.4), (0.0, 1.8, 2.9, 2.0))


def lobby(rng):
    m = Builder("Lobby")
    floor, wall, lower, ceiling = m.mat("Floor", 1.6), m.mat("Wall", 2.0), m.mat("Wainscot", 1.2), m.mat("Ceiling", 1.5)
    trim, lamp, rug, wood = m.mat("Trim", 0.5), m.mat("Lamp", 0.5), m.mat("Rug", 2.0), m.mat("Wood", 1.0)
    plant, pot, metal, sign = m.mat("Plant", 0.4), m.mat("Pot", 0.4), m.mat("Metal", 0.3), m.mat("Sign", 1.0)
    t = 0.1
    half = LD / 2
    box(m, (0, 0, -t / 2), (LW, LD, t), floor)
    box(m, (0, 0, LH + t / 2), (LW, LD, t), ceiling)
    for s in (-1, 1):
        box(m, (s * (LW + t) / 2, 0, LH / 2), (t, LD, LH), wall)
        box(m, (s * (LW / 2 - 0.01), 0, 0.55), (0.02, LD, 1.1), lower)
        box(m, (s * (LW / 2 - 0.025), 0, 1.1), (0.05, LD, 0.05), trim, bevel=0.008)
    box(m, (0, half + t / 2, LH / 2), (LW, t, LH), wall)
    box(m, (0, half - 0.01, 0.55), (LW, 0.02, 1.1), lower)
    box(m, (0, half - 0.025, 1.1), (LW, 0.05, 0.05), trim, bevel=0.008)
    # The front wall, with the opening the car's front door looks through.
    ow, oh = 1.3, 2.25
    for s in (-1, 1):
        box(m, (s * (ow / 2 + (LW / 2 - ow / 2) / 2), -half + t / 2, LH / 2), ((LW / 2 - ow / 2), t, LH), wall)
        box(m, (s * (ow / 2 + 0.05), -half + t + 0.02, oh / 2), (0.1, 0.04, oh), trim, bevel=0.01)
    box(m, (0, -half + t / 2, oh + (LH - oh) / 2), (ow, t, LH - oh), wall)
    box(m, (0, -half + t + 0.02, oh + 0.05), (ow + 0.2, 0.04, 0.1), trim, bevel=0.01)
    # Pillars at the corners, a rug, a reception counter, benches and plants.
    for sx in (-1, 1):
        for sf in (-1, 1):
            box(m, (sx * (LW / 2 - 0.25), sf * (half - 0.25), LH / 2), (0.5, 0.5, LH), trim, bevel=0.02)
    box(m, (0, 0.4, 0.005), (3.2, 4.2, 0.01), rug)
    box(m, (0, half - 0.8, 0.55), (2.6, 0.6, 1.1), wood, bevel=0.02)
    box(m, (0, half - 0.8, 1.12), (2.7, 0.7, 0.04), trim, bevel=0.01)
    box(m, (0, half - 0.06, 2.1), (2.4, 0.04, 0.6), sign, bevel=0.01)
    for s in (-1, 1):
        bx = s * (LW / 2 - 0.45)
        box(m, (bx, 0.5, 0.42), (0.45, 1.8, 0.06), wood, bevel=0.01)
        for f in (-0.7, 0.7):
            box(m, (bx, 0.5 + f, 0.2), (0.4, 0.06, 0.4), metal)
        for f in (-2.6, 2.6):
            px, pf = s * (LW / 2 - 0.7), f
            tube(m, (px, pf, 0), (px, pf, 0.5), 0.22, pot, 10, r1=0.26)
            for k in range(7):
                a = 2 * math.pi * k / 7 + s
                lean = 0.25 + 0.1 * rng.random_sample()
                tip = (px + math.cos(a) * lean, pf + math.sin(a) * lean, 1.2 + 0.4 * rng.random_sample())
                tube(m, (px, pf, 0.5), tip, 0.05, plant, 4, r1=0.012)
    # Round ceiling lamps where the room's lights hang.
    for i, (x, f, u, strength) in enumerate(LOBBY_LAMPS):
        tube(m, (x, f, LH), (x, f, LH - 0.06), 0.26, lamp, 16)
        tube(m, (x, f, LH), (x, f, LH - 0.02), 0.3, trim, 16)
        lamp_node("Light%d" % (i + 1), (x, f, u), LOBBY_LIGHT, strength, 7.0)
    mats = {
        "Floor": materials.make("LobbyFloor", _small(surfaces.tiles((0.46, 0.42, 0.36), rng, 512, 2, 2, grout=(0.22, 0.2, 0.18),
                                                                   width=0.006, rough=0.25, grime=0.3, vary=0.12), 256)),
        "Wall": materials.make("LobbyWall", _small(surfaces.concrete((0.72, 0.68, 0.60), rng, 256, grime=0.08, cracks=0.05, pores=0.2))),
        "Wainscot": materials.make("LobbyWainscot", _small(surfaces.wood((0.36, 0.24, 0.15), rng, 256))),
        "Ceiling": materials.make("LobbyCeiling", surfaces.plain((0.78, 0.76, 0.72), rough=0.8)),
        "Trim": materials.make("LobbyTrim", _small(surfaces.metal((0.55, 0.48, 0.36), rng, 128, rough=0.3, brushed=True, wear=0.3, grime=0.1), 64)),
        "Lamp": emissive("LobbyLamp", LOBBY_LIGHT),
        "Rug": materials.make("LobbyRug", _small(surfaces.carpet((0.32, 0.12, 0.10), rng, 256, tiles=1, stains=0.2))),
        "Wood": materials.make("LobbyDesk", _small(surfaces.wood((0.30, 0.19, 0.11), rng, 256))),
        "Plant": materials.make("Plant", surfaces.plain((0.16, 0.30, 0.12), rough=0.6)),
        "Pot": materials.make("Pot", surfaces.plain((0.18, 0.18, 0.2), rough=0.5)),
        "Metal": materials.make("LobbyMetal", surfaces.plain((0.3, 0.3, 0.32), rough=0.3, metal=1.0)),
        "Sign": materials.make("LobbySign", surfaces.Surface((0.15, 0.14, 0.12), rough=0.3, metal=0.6)),
    }
    m.finish(mats)


def pedestal(rng):
    m = Builder("Pedestal")
    stone, brass, top = m.mat("Stone", 0.5), m.mat("Brass", 0.2), m.mat("Top", 0.5)
    # 1.0 m to the top the weapon lies on: a plinth, the column, the slab.
    box(m, (0, 0, 0.04), (0.56, 0.56, 0.08), stone, bevel=0.01)
    box(m, (0, 0, 0.515), (0.42, 0.42, 0.87), stone, bevel=0.008)
    box(m, (0, 0, 0.975), (0.54, 0.54, 0.05), top, bevel=0.008)
    # The name plate on the front face, a little larger than the game's
    # 310 x 96 mm plate that shows the name; the Plate node sits on its face.
    box(m, (0, 0.216, 0.73), (0.33, 0.012, 0.11), brass, bevel=0.002)
    mats = {"Stone": materials.make("PedestalStone", _small(surfaces.concrete((0.22, 0.22, 0.24), rng, 256, grime=0.2, cracks=0.1))),
            "Top": materials.make("PedestalTop", surfaces.plain((0.08, 0.08, 0.09), rough=0.25, metal=0.2)),
            "Brass": materials.make("PedestalPlate", _small(surfaces.metal((0.72, 0.56, 0.30), rng, 128, rough=0.3, brushed=True, wear=0.3, grime=0.1), 64))}
    m.finish(mats)
    scene.empty("Plate", P(0, 0.2225, 0.73))


def stage(rng):
    m = Builder("Stage")
    floor, wall, door, trim = m.mat("Floor", 1.5), m.mat("Wall", 2.0), m.mat("Door", 1.0), m.mat("Frame", 0.5)
    ind, pipe, metal = m.mat("Indicator", 0.3), m.mat("Pipe", 0.5), m.mat("Metal", 0.5)
    depth = 3.2
    box(m, (0, 0, -0.05), (8.0, depth, 0.1), floor)
    box(m, (0, depth / 2 + 0.05, 2.5), (8.0, 0.1, 5.0), wall)
    for s in (-1, 1):
        box(m, (s * 4.05, 0, 2.5), (0.1, depth, 5.0), wall)
        box(m, (s * 0.46, depth / 2 - 0.05, 1.05), (0.9, 0.05, 2.1), door, bevel=0.003)
        box(m, (s * 1.0, depth / 2 - 0.07, 1.15), (0.12, 0.1, 2.3), trim, bevel=0.01)
    box(m, (0, depth / 2 - 0.07, 2.26), (2.12, 0.1, 0.12), trim, bevel=0.01)
    box(m, (0, depth / 2 - 0.08, 2.55), (0.36, 0.04, 0.14), ind, bevel=0.005)
    # Pipes along the wall, a cable hanging, a bucket and a fallen panel.
    for u in (3.4, 3.6):
        tube(m, (-4.0, depth / 2 - 0.15, u), (4.0, depth / 2 - 0.15, u), 0.05, pipe, 8)
    box(m, (-2.4, 0.4, 0.03), (1.2, 0.6, 0.02), metal, turn=25, tilt=("Y", 6))
    tube(m, (2.2, 0.9, 0), (2.2, 0.9, 0.32), 0.15, metal, 10, r1=0.17)
    mats = {"Floor": materials.make("StageFloor", _small(surfaces.concrete((0.20, 0.20, 0.21), rng, 256, grime=0.9, cracks=0.6))),
            "Wall": materials.make("StageWall", _small(surfaces.tiles((0.22, 0.22, 0.24), rng, 256, 2, 1, width=0.01, rough=0.8, grime=0.9))),
            "Door": materials.make("StageDoor", _small(panel_steel(rng, 256, (0.62, 0.63, 0.66), nu=1, nv=1, grime=0.6))),
            "Frame": materials.make("StageFrame", surfaces.plain((0.3, 0.3, 0.32), rough=0.5, metal=0.8)),
            "Indicator": materials.make("StageIndicator", surfaces.Surface((0.03, 0.02, 0.02), rough=0.2, emissive=(0.06, 0.03, 0.01))),
            "Pipe": materials.make("StagePipe", _small(surfaces.painted((0.28, 0.30, 0.26), rng, 128, chips=0.6), 64)),
            "Metal": materials.make("StageMetal", surfaces.plain((0.35, 0.35, 0.36), rough=0.5, metal=0.9))}
    m.finish(mats)


MODELS = (("corridor", corridor, 31), ("lobby", lobby, 32), ("pedestal", pedestal, 33), ("stage", stage, 34))


def build(out_dir):
    for name, make, seed in MODELS:
        scene.reset()
        make(scene.rng(seed))
        export.glb(os.path.join(out_dir, "building", name + ".glb"))
