#!/usr/bin/env python3
"""Checks the model files against the conventions the game relies on
(assets/models/README.md), with Python's standard library only:

    tools/art/check_models.py [MODELS_DIR]
    tools/art/check_models.py --compare BUILT_DIR MODELS_DIR

Every file present and a valid glTF 2.0 binary; the named nodes, joints and
clips there; clip lengths; texture sizes; triangle, joint, weight and size
budgets. Prints one line per problem, naming the file, and exits 1 if there
is any (0 when all is well, 2 on a usage error). --compare says which models
of BUILT_DIR differ from those of MODELS_DIR in what they hold: the same
nodes, materials and clips, the same textures byte for byte, the same
triangles and keys to within rounding (the exporter's vertex order and the
last bit of a normal may vary from run to run).
"""

import json
import math
import os
import struct
import sys

ENEMY_JOINTS = ["Hips", "Spine", "Chest", "Neck", "Head"] + [
    part + side for side in (".L", ".R")
    for part in ("UpperArm", "LowerArm", "Hand", "UpperLeg", "LowerLeg", "Foot")]
ENEMY_CLIPS = ["Idle", "Walk", "Run", "Attack", "Hit", "Death"]


def enemy(height, walk_cycle):
    return dict(triangles=4000, joints=ENEMY_JOINTS, clips=ENEMY_CLIPS, height=height,
                cycles={"Walk": walk_cycle}, max_joints=24, flinch="Hit")


def weapon(shells=True, extra=()):
    nodes = ["Muzzle"] + (["Ejector"] if shells else []) + ["AmmoDisplay"] + list(extra)
    return dict(triangles=2500, nodes=nodes, ejector=shells, display_on_top="AmmoDisplay", hold="Hold")


# file -> what it must hold. Triangles are budgets; heights metres to the top.
CONTRACT = {
    "enemies/walker.glb": enemy(1.75, 1.1),
    "enemies/runner.glb": enemy(1.70, 0.6),
    "enemies/brute.glb": enemy(2.10, 1.5),
    "weapons/handgun.glb": weapon(),
    "weapons/shotgun.glb": weapon(),
    "weapons/chainsaw.glb": dict(weapon(shells=False, extra=["Chain"]), materials=["Chain"]),
    "weapons/smg.glb": weapon(),
    "weapons/magnum.glb": weapon(),
    "weapons/assault_rifle.glb": weapon(),
    "elevator/car.glb": dict(triangles=6000, nodes=["Lamp"]),
    "elevator/door.glb": dict(triangles=1000),
    "elevator/panel.glb": dict(triangles=1000),
    "elevator/button.glb": dict(triangles=500),
    "elevator/monitor.glb": dict(triangles=1000, materials=["Screen"], screen=(0.5, 0.3)),
    "building/corridor.glb": dict(triangles=8000, nodes=["Light1"]),
    "building/lobby.glb": dict(triangles=10000, nodes=["Light1"]),
    "building/pedestal.glb": dict(triangles=1500, nodes=["Plate"], top=1.0, front_node="Plate"),
    "building/stage.glb": dict(triangles=4000),
    "characters/guide.glb": dict(triangles=4000, joints=ENEMY_JOINTS, clips=["Idle", "Wave"], max_joints=24,
                                 height=1.78),
    "effects/shell.glb": dict(triangles=300),
    "effects/flash.glb": dict(triangles=300, blend=True),
}
MAX_TEXTURE = 1024
MAX_TOTAL_BYTES = 8 * 1024 * 1024
COMPONENTS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}
FORMATS = {5120: "b", 5121: "B", 5122: "h", 5123: "H", 5125: "I", 5126: "f"}


class Invalid(Exception):
    pass


def read_glb(data):
    """(json, binary chunk) of a .glb, or Invalid saying what is wrong."""
    if len(data) < 20:
        raise Invalid("too short for a glTF binary (%d bytes)" % len(data))
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF":
        raise Invalid("not a glTF binary (no 'glTF' magic)")
    if version != 2:
        raise Invalid("glTF version %d, not 2" % version)
    if length != len(data):
        raise Invalid("header says %d bytes, the file has %d" % (length, len(data)))
    offset, doc, binary = 12, None, b""
    while offset < length:
        if offset + 8 > length:
            raise Invalid("chunk header cut at byte %d" % offset)
        size, kind = struct.unpack_from("<I4s", data, offset)
        body = data[offset + 8:offset + 8 + size]
        if len(body) != size:
            raise Invalid("chunk at byte %d runs past the end" % offset)
        if kind == b"JSON" and doc is None:
            try:
                doc = json.loads(body.decode("utf-8"))
            except (UnicodeDecodeError, ValueError) as e:
                raise Invalid("JSON chunk unreadable: %s" % e)
        elif kind == b"BIN\0" and not binary:
            binary = body
        offset += 8 + size + (-size % 4 if size % 4 and offset + 8 + size < length else 0)
    if not isinstance(doc, dict):
        raise Invalid("no JSON chunk")
    if str(doc.get("asset", {}).get("version", "")) != "2.0":
        raise Invalid("asset.version is not 2.0")
    return doc, binary


class Model:
    def __init__(self, doc, binary):
        self.doc, self.bin = doc, binary

    def list(self, key):
        value = self.doc.get(key, [])
        if not isinstance(value, list):
            raise Invalid("'%s' is not a list" % key)
        return value

    def item(self, key, index, what):
        items = self.list(key)
        if not isinstance(index, int) or not 0 <= index < len(items):
            raise Invalid("%s refers to %s %r, which does not exist" % (what, key, index))
        return items[index]

    def view_bytes(self, index, what):
        view = self.item("bufferViews", index, what)
        if view.get("buffer", 0) != 0:
            raise Invalid("%s: bufferView %d is not in the file's own buffer" % (what, index))
        start = view.get("byteOffset", 0)
        end = start + view.get("byteLength", 0)
        if end > len(self.bin):
            raise Invalid("%s: bufferView %d ends at byte %d, past the binary chunk (%d)"
                          % (what, index, end, len(self.bin)))
        return self.bin[start:end], view.get("byteStride")

    def accessor(self, index, what):
        """The accessor's values as a list of tuples."""
        acc = self.item("accessors", index, what)
        n = COMPONENTS.get(acc.get("type"))
        fmt = FORMATS.get(acc.get("componentType"))
        count = acc.get("count", 0)
        if n is None or fmt is None:
            raise Invalid("%s: accessor %d has an unknown type" % (what, index))
        if "bufferView" not in acc:
            return [(0,) * n] * count
        data, stride = self.view_bytes(acc["bufferView"], what)
        size = struct.calcsize("<" + fmt)
        stride = stride or size * n
        offset = acc.get("byteOffset", 0)
        if count and offset + stride * (count - 1) + size * n > len(data):
            raise Invalid("%s: accessor %d reads past its bufferView" % (what, index))
        return [struct.unpack_from("<%d%s" % (n, fmt), data, offset + i * stride) for i in range(count)]

    def accessor_count(self, index, what):
        return self.item("accessors", index, what).get("count", 0)


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def power_of_two(n):
    return n > 0 and n & (n - 1) == 0


def check_model(name, data, rules):
    """Problems of one model file (a list of strings)."""
    try:
        doc, binary = read_glb(data)
    except Invalid as e:
        return [str(e)]
    m = Model(doc, binary)
    problems = []
    try:
        problems += _check(m, rules)
    except Invalid as e:
        problems.append(str(e))
    return problems


def _node_names(m):
    return [n.get("name", "") for n in m.list("nodes")]


def _triangles(m):
    total = 0
    for ni, node in enumerate(m.list("nodes")):
        if "mesh" not in node:
            continue
        mesh = m.item("meshes", node["mesh"], "node %d" % ni)
        for prim in mesh.get("primitives", []):
            mode = prim.get("mode", 4)
            what = "mesh %r" % mesh.get("name", node["mesh"])
            if "indices" in prim:
                count = m.accessor_count(prim["indices"], what)
            else:
                count = m.accessor_count(prim.get("attributes", {}).get("POSITION", -1), what)
            if mode == 4:
                total += count // 3
            elif mode in (5, 6):
                total += max(count - 2, 0)
    return total


def _check(m, rules):
    problems = []
    names = _node_names(m)
    scenes = m.list("scenes")
    if not scenes:
        problems.append("no scene")
    for node in rules.get("nodes", []):
        if node not in names:
            problems.append("no node named %r" % node)

    mats = [mat.get("name", "") for mat in m.list("materials")]
    for mat in rules.get("materials", []):
        if mat not in mats:
            problems.append("no material named %r" % mat)
    if rules.get("blend") and not any(mat.get("alphaMode") == "BLEND" for mat in m.list("materials")):
        problems.append("no material with alpha mode BLEND")

    tris = _triangles(m)
    if tris == 0:
        problems.append("no triangles")
    if tris > rules["triangles"]:
        problems.append("%d triangles, over the budget of %d" % (tris, rules["triangles"]))

    for i, image in enumerate(m.list("images")):
        label = "image %d (%s)" % (i, image.get("name", "unnamed"))
        if image.get("mimeType") != "image/png" or "bufferView" not in image:
            problems.append("%s is not a PNG inside the file" % label)
            continue
        data, _ = m.view_bytes(image["bufferView"], label)
        size = png_size(data)
        if size is None:
            problems.append("%s is not a readable PNG" % label)
            continue
        w, h = size
        if not (power_of_two(w) and power_of_two(h)):
            problems.append("%s is %d x %d, not powers of two" % (label, w, h))
        if w > MAX_TEXTURE or h > MAX_TEXTURE:
            problems.append("%s is %d x %d, over %d x %d" % (label, w, h, MAX_TEXTURE, MAX_TEXTURE))

    for mi, mesh in enumerate(m.list("meshes")):
        for prim in mesh.get("primitives", []):
            attrs = prim.get("attributes", {})
            if "JOINTS_1" in attrs or "WEIGHTS_1" in attrs:
                problems.append("mesh %r has more than 4 joints a vertex" % mesh.get("name", mi))

    if "joints" in rules:
        problems += _check_skin(m, rules, names)
    if "clips" in rules:
        problems += _check_clips(m, rules, names)
    problems += _check_placement(m, rules, names)
    return problems


# -- where things are --------------------------------------------------------
# The file's own frame: a model faces +Z with +Y up, so its right is -X.

def _mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def _local_matrix(node):
    if "matrix" in node:
        v = node["matrix"]
        return [[v[c * 4 + r] for c in range(4)] for r in range(4)]
    tx, ty, tz = node.get("translation", (0, 0, 0))
    x, y, z, w = node.get("rotation", (0, 0, 0, 1))
    sx, sy, sz = node.get("scale", (1, 1, 1))
    rot = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
           [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
           [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
    return [[rot[r][0] * sx, rot[r][1] * sy, rot[r][2] * sz, (tx, ty, tz)[r]] for r in range(3)] + [[0, 0, 0, 1]]


def _world_matrices(m):
    """Every node's matrix in the scene's frame, in the rest pose."""
    nodes = m.list("nodes")
    parent = {c: i for i, n in enumerate(nodes) for c in n.get("children", [])}
    out = {}

    def world(i, depth=0):
        if i not in out:
            if depth > len(nodes):
                raise Invalid("the nodes' children make a loop")
            local = _local_matrix(nodes[i])
            out[i] = _mat_mul(world(parent[i], depth + 1), local) if i in parent else local
        return out[i]

    for i in range(len(nodes)):
        world(i)
    return out


def _apply(mat, p):
    return tuple(sum(mat[r][k] * (p[k] if k < 3 else 1.0) for k in range(4)) for r in range(3))


def _triangles_of(m, worlds, material=None):
    """The triangles of the model's meshes (or of the primitives with that
    material) in the scene's frame, in the rest pose."""
    names = [mat.get("name") for mat in m.list("materials")]
    out = []
    for i, node in enumerate(m.list("nodes")):
        if "mesh" not in node:
            continue
        for prim in m.item("meshes", node["mesh"], "node %d" % i).get("primitives", []):
            pm = prim.get("material")
            if material is not None and (pm is None or not 0 <= pm < len(names) or names[pm] != material):
                continue
            if prim.get("mode", 4) != 4:
                continue
            pos = [_apply(worlds[i], p) for p in m.accessor(prim.get("attributes", {}).get("POSITION", -1), "POSITION")]
            idx = [v[0] for v in m.accessor(prim["indices"], "indices")] if "indices" in prim else range(len(pos))
            idx = list(idx)
            for t in range(0, len(idx) - 2, 3):
                if max(idx[t:t + 3]) >= len(pos):
                    raise Invalid("an index names a vertex past the end of its mesh")
                out.append((pos[idx[t]], pos[idx[t + 1]], pos[idx[t + 2]]))
    return out


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _first_hit(origin, direction, tris):
    """How far along `direction` the ray from `origin` first meets a triangle
    (either side), or None."""
    best = None
    for a, b, c in tris:
        e1, e2 = _sub(b, a), _sub(c, a)
        pv = _cross(direction, e2)
        det = _dot(e1, pv)
        if abs(det) < 1e-12:
            continue
        tv = _sub(origin, a)
        u = _dot(tv, pv) / det
        if u < 0 or u > 1:
            continue
        qv = _cross(tv, e1)
        v = _dot(direction, qv) / det
        if v < 0 or u + v > 1:
            continue
        t = _dot(e2, qv) / det
        if t > 0 and (best is None or t < best):
            best = t
    return best


def _check_placement(m, rules, names):
    keys = ("sides", "ejector", "display_on_top", "screen", "top", "front_node", "joints")
    if not any(k in rules for k in keys):
        return []
    problems = []
    worlds = _world_matrices(m)
    if rules.get("hold") in names:
        # A weapon that carries the way the hand holds it is checked as held,
        # in the frame of that node.
        name = rules["hold"]
        hold = worlds[names.index(name)]
        turn = [row[:3] for row in hold[:3]]
        if any(abs(sum(turn[k][i] * turn[k][j] for k in range(3)) - (i == j)) > 1e-4
               for i in range(3) for j in range(3)):
            problems.append("%r is scaled or skewed; it carries only a place and a turn" % name)
        elif math.dist(_apply(hold, (0, 0, 0)), (0, 0, 0)) > 0.5:
            problems.append("%r is more than 0.5 m from the grip" % name)
        else:
            back = [[turn[k][r] for k in range(3)] + [-sum(turn[k][r] * hold[k][3] for k in range(3))]
                    for r in range(3)] + [[0, 0, 0, 1]]
            worlds = {i: _mat_mul(back, w) for i, w in worlds.items()}

    def at(name):
        return _apply(worlds[names.index(name)], (0, 0, 0)) if name in names else None

    if "joints" in rules:
        # The figure's own left, .L, is +X in the file.
        for joint in rules["joints"]:
            if joint.endswith(".L"):
                left, right = at(joint), at(joint[:-2] + ".R")
                if left and right and not left[0] > right[0]:
                    problems.append("joint %r lies right of %r (a figure's left is +X, facing +Z)"
                                    % (joint, joint[:-2] + ".R"))
    if rules.get("ejector"):
        p = at("Ejector")
        if p and not p[0] < 0:
            problems.append("'Ejector' is on the weapon's left (x %.3f); shells leave from its right, -X" % p[0])
    if "display_on_top" in rules:
        # Over the body's front half, on its middle, nothing above it and the
        # gun a few centimetres below.
        name = rules["display_on_top"]
        p = at(name)
        if p:
            tris = _triangles_of(m, worlds)
            if abs(p[0]) > 0.01:
                problems.append("%r is %.3f m off the weapon's middle; it sits on top" % (name, p[0]))
            if p[2] <= 0:
                problems.append("%r is behind the grip (z %.3f); it sits over the front half" % (name, p[2]))
            down = _first_hit(p, (0, -1, 0), tris)
            if _first_hit(p, (0, 1, 0), tris) is not None or down is None or down > 0.06:
                problems.append("%r is not on top of the weapon, within 6 cm above it" % name)
    if "screen" in rules:
        pts = [v for tri in _triangles_of(m, worlds, "Screen") for v in tri]
        if pts:
            w = max(v[0] for v in pts) - min(v[0] for v in pts)
            h = max(v[1] for v in pts) - min(v[1] for v in pts)
            want = rules["screen"]
            if abs(w - want[0]) > 0.005 or abs(h - want[1]) > 0.005:
                problems.append("the screen is %.3f x %.3f m, not %.3f x %.3f m" % (w, h, *want))
    if "top" in rules:
        top = max((v[1] for tri in _triangles_of(m, worlds) for v in tri), default=0.0)
        if abs(top - rules["top"]) > 0.01:
            problems.append("stands %.3f m tall, not %.3f m" % (top, rules["top"]))
    if "front_node" in rules:
        # On the front face: nothing ahead of it, the face just behind.
        name = rules["front_node"]
        p = at(name)
        if p:
            tris = _triangles_of(m, worlds)
            ahead = (p[0], p[1], p[2] + 0.002)
            back = _first_hit(ahead, (0, 0, -1), tris)
            if _first_hit(ahead, (0, 0, 1), tris) is not None or back is None or back > 0.007:
                problems.append("%r is not on the model's front (+Z) face" % name)
    return problems


def _check_skin(m, rules, names):
    problems = []
    skins = m.list("skins")
    if len(skins) != 1:
        return ["%d skins, not one" % len(skins)]
    joints = skins[0].get("joints", [])
    joint_names = [names[j] if isinstance(j, int) and 0 <= j < len(names) else None for j in joints]
    for j in rules["joints"]:
        if j not in joint_names:
            problems.append("the skin has no joint %r" % j)
    if len(joints) > rules["max_joints"]:
        problems.append("the skin has %d joints, over %d" % (len(joints), rules["max_joints"]))
    # The root joint is Hips: no other joint of the skin is above it.
    nodes = m.list("nodes")
    parent = {c: i for i, n in enumerate(nodes) for c in n.get("children", [])}
    if "Hips" in names:
        hips = names.index("Hips")
        if parent.get(hips) in joints:
            problems.append("'Hips' is not the skin's root joint")
    skinned = [n for n in nodes if "skin" in n and "mesh" in n]
    if not skinned:
        problems.append("no mesh uses the skin")
    for node in skinned:
        mesh = m.item("meshes", node["mesh"], "skinned node")
        for prim in mesh.get("primitives", []):
            attrs = prim.get("attributes", {})
            if "JOINTS_0" not in attrs or "WEIGHTS_0" not in attrs:
                problems.append("mesh %r has no JOINTS_0 / WEIGHTS_0" % mesh.get("name"))
    if "height" in rules:
        top = -math.inf
        for node in skinned:
            mesh = m.item("meshes", node["mesh"], "skinned node")
            for prim in mesh.get("primitives", []):
                acc = m.item("accessors", prim["attributes"]["POSITION"], "POSITION")
                if "max" not in acc:
                    problems.append("a POSITION accessor has no max")
                    continue
                top = max(top, acc["max"][1])
        want = rules["height"]
        if top != -math.inf and abs(top - want) > want * 0.03:
            problems.append("stands %.2f m tall, not %.2f m" % (top, want))
    return problems


def _check_clips(m, rules, names):
    problems = []
    anims = {a.get("name", ""): a for a in m.list("animations")}
    skins = m.list("skins")
    joints = set(skins[0].get("joints", [])) if skins else set()
    for clip in rules["clips"]:
        if clip not in anims:
            problems.append("no clip %r" % clip)
    for name, a in anims.items():
        length = 0.0
        samplers = a.get("samplers", [])
        for ch in a.get("channels", []):
            target = ch.get("target", {})
            node = target.get("node")
            if node not in joints:
                label = names[node] if isinstance(node, int) and 0 <= node < len(names) else node
                problems.append("clip %r moves %r, which is not a joint" % (name, label))
                continue
            if not isinstance(ch.get("sampler"), int) or not 0 <= ch["sampler"] < len(samplers):
                raise Invalid("clip %r has a channel without a sampler" % name)
            acc = m.item("accessors", samplers[ch["sampler"]].get("input"), "clip %r" % name)
            length = max(length, (acc.get("max") or [0])[0])
        if length <= 0:
            problems.append("clip %r is empty" % name)
        want = rules.get("cycles", {}).get(name)
        if want is not None and abs(length - want) > 0.02:
            problems.append("clip %r lasts %.2f s, not the %.2f s cycle" % (name, length, want))
        if name == rules.get("flinch") and not 0.2 <= length <= 0.5:
            problems.append("clip %r lasts %.2f s, not a short flinch (0.2 to 0.5 s)" % (name, length))
    return problems


def check_folder(folder):
    """Problems of every model of the contract in `folder`, as 'file: what'."""
    problems, total = [], 0
    for rel, rules in CONTRACT.items():
        path = os.path.join(folder, rel)
        try:
            data = _read(path)
        except OSError as e:
            problems.append("%s: cannot be read (%s)" % (path, e.strerror or e))
            continue
        total += len(data)
        problems += ["%s: %s" % (path, p) for p in check_model(rel, data, rules)]
    for root, _, files in os.walk(folder):
        for f in files:
            rel = os.path.relpath(os.path.join(root, f), folder)
            if f.endswith(".glb") and rel not in CONTRACT:
                total += os.path.getsize(os.path.join(root, f))
    if total > MAX_TOTAL_BYTES:
        problems.append("%s: the models take %.2f MB, over %.0f MB" % (folder, total / 2**20, MAX_TOTAL_BYTES / 2**20))
    return problems


def _content(data):
    """What a model holds, independent of vertex order and float noise."""
    doc, binary = read_glb(data)
    m = Model(doc, binary)

    def rounded(values, places=4):
        return tuple(tuple(round(x, places) + 0.0 for x in v) for v in values)

    prims = []
    for mesh in m.list("meshes"):
        for prim in mesh.get("primitives", []):
            attrs = {k: m.accessor(v, k) for k, v in sorted(prim.get("attributes", {}).items())}
            count = len(attrs.get("POSITION", []))
            verts = [tuple(rounded([attrs[k][i]], 3 if k == "NORMAL" else 4)[0] for k in attrs) for i in range(count)]
            idx = [i[0] for i in m.accessor(prim["indices"], "indices")] if "indices" in prim else list(range(count))
            tris = []
            for t in range(0, len(idx) - 2, 3):
                tri = [verts[idx[t]], verts[idx[t + 1]], verts[idx[t + 2]]]
                k = tri.index(min(tri))
                tris.append(tuple(tri[k:] + tri[:k]))
            prims.append((mesh.get("name"), prim.get("material"), sorted(tris)))
    images = [m.view_bytes(i["bufferView"], "image") for i in m.list("images") if "bufferView" in i]
    anims = []
    for a in m.list("animations"):
        for sampler in a.get("samplers", []):
            anims.append((a.get("name"), rounded(m.accessor(sampler["input"], "input")),
                          rounded(m.accessor(sampler["output"], "output"), 3)))
    shape = {k: doc.get(k) for k in ("nodes", "materials", "textures", "samplers", "skins", "scenes")}
    shape["animations"] = [(a.get("name"), a.get("channels")) for a in m.list("animations")]
    return shape, prims, images, anims


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def compare_folders(built, committed):
    """The models whose content differs between two folders, as 'file: what'."""
    problems = []
    for rel in CONTRACT:
        paths = (os.path.join(built, rel), os.path.join(committed, rel))
        try:
            a, b = (_read(p) for p in paths)
        except OSError as e:
            problems.append("%s: cannot be read (%s)" % (e.filename, e.strerror))
            continue
        if a == b:
            continue
        try:
            ca, cb = _content(a), _content(b)
        except Invalid as e:
            problems.append("%s: %s" % (paths[1], e))
            continue
        for what, x, y in zip(("nodes, materials or clips", "meshes", "textures", "clip keys"), ca, cb):
            if x != y:
                problems.append("%s: its %s differ from what the generator makes now" % (paths[1], what))
    return problems


def main(argv):
    if len(argv) == 4 and argv[1] == "--compare":
        problems = compare_folders(argv[2], argv[3])
        for p in problems:
            print(p)
        if not problems:
            print("%d models are as their generators make them" % len(CONTRACT))
        return 1 if problems else 0
    if len(argv) > 2 or (len(argv) == 2 and argv[1].startswith("-")):
        print("usage: check_models.py [MODELS_DIR] | --compare BUILT_DIR MODELS_DIR", file=sys.stderr)
        return 2
    folder = argv[1] if len(argv) == 2 else os.path.join(os.path.dirname(__file__), "..", "..", "assets", "models")
    if not os.path.isdir(folder):
        print("check_models.py: %s is not a folder" % folder, file=sys.stderr)
        return 2
    problems = check_folder(folder)
    for p in problems:
        print(p)
    if not problems:
        print("%d models keep the contract" % len(CONTRACT))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
