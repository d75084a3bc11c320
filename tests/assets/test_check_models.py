"""The contract check names the file and the fault in broken model files."""

import json
import os
import struct
import tempfile
import unittest

import check_models as cm


def glb(doc, binary=b""):
    """A .glb of a JSON document and a binary chunk."""
    text = json.dumps(doc).encode()
    text += b" " * (-len(text) % 4)
    binary += b"\0" * (-len(binary) % 4)
    body = struct.pack("<I4s", len(text), b"JSON") + text
    if binary:
        body += struct.pack("<I4s", len(binary), b"BIN\0") + binary
    return struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body


def png_header(w, h):
    return b"\x89PNG\r\n\x1a\n" + struct.pack(">I4sII", 13, b"IHDR", w, h) + b"\x08\x06\0\0\0"


# A weapon-like body: a box 4 cm wide, 10 cm high, from 5 cm behind the grip
# to 15 cm ahead of it, as twelve triangles.
BOX = ((-0.02, 0.0, -0.05), (0.02, 0.1, 0.15))
WEAPON_NODES = {"Muzzle": (0, 0.05, 0.15), "Ejector": (-0.02, 0.08, 0.05), "AmmoDisplay": (0, 0.12, 0.08)}


def box_triangles(low, high):
    c = [(x, y, z) for x in (low[0], high[0]) for y in (low[1], high[1]) for z in (low[2], high[2])]
    quads = ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3))
    return [c[i] for q in quads for i in (q[0], q[1], q[2], q[0], q[2], q[3])]


def model(triangles=None, nodes=WEAPON_NODES, image=None, extra=None, box=BOX):
    """A small valid model: the box (or `triangles` flat triangles), the named
    nodes at their places."""
    verts = box_triangles(*box) if triangles is None else [(0.0, 0.0, 0.0)] * (3 * triangles)
    positions = struct.pack("<%df" % (3 * len(verts)), *[c for v in verts for c in v])
    binary = positions
    if not isinstance(nodes, dict):
        nodes = {n: (0, 0, 0) for n in nodes}
    doc = {
        "asset": {"version": "2.0"},
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Body", "mesh": 0}] + [{"name": n, "translation": list(t)} for n, t in nodes.items()],
        "meshes": [{"name": "Body", "primitives": [{"attributes": {"POSITION": 0}}]}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": len(verts), "type": "VEC3",
                       "max": [max(v[i] for v in verts) for i in range(3)],
                       "min": [min(v[i] for v in verts) for i in range(3)]}],
        "bufferViews": [{"buffer": 0, "byteLength": len(positions)}],
        "buffers": [{"byteLength": len(positions)}],
    }
    if image is not None:
        doc["bufferViews"].append({"buffer": 0, "byteOffset": len(binary), "byteLength": len(image)})
        doc["images"] = [{"name": "tex", "mimeType": "image/png", "bufferView": 1}]
        binary += image
    if extra:
        extra(doc)
    return glb(doc, binary)


WEAPON = cm.CONTRACT["weapons/handgun.glb"]


class BrokenFiles(unittest.TestCase):
    def test_each_fault_is_named(self):
        good = model()
        cases = [
            ("not a glb", b"PK\3\4" + b"\0" * 40, "no 'glTF' magic"),
            ("too short", b"glTF", "too short"),
            ("version 1", good[:4] + struct.pack("<I", 1) + good[8:], "version 1, not 2"),
            ("cut off", good[:-8], "the file has"),
            ("bad JSON", struct.pack("<4sII", b"glTF", 2, 24) + struct.pack("<I4s", 4, b"JSON") + b"{{{{",
             "JSON chunk unreadable"),
            ("missing node", model(nodes=("Muzzle", "Ejector")), "no node named 'AmmoDisplay'"),
            ("shells from the left", model(nodes=dict(WEAPON_NODES, Ejector=(0.02, 0.08, 0.05))),
             "'Ejector' is on the weapon's left"),
            ("count on the side", model(nodes=dict(WEAPON_NODES, AmmoDisplay=(0.03, 0.06, 0.08))),
             "'AmmoDisplay' is 0.030 m off the weapon's middle"),
            ("count inside the body", model(nodes=dict(WEAPON_NODES, AmmoDisplay=(0, 0.06, 0.08))),
             "'AmmoDisplay' is not on top of the weapon"),
            ("count far above", model(nodes=dict(WEAPON_NODES, AmmoDisplay=(0, 0.2, 0.08))),
             "'AmmoDisplay' is not on top of the weapon"),
            ("count over the stock", model(nodes=dict(WEAPON_NODES, AmmoDisplay=(0, 0.12, -0.03))),
             "'AmmoDisplay' is behind the grip"),
            ("over budget", model(triangles=2501, nodes=()), "2501 triangles, over the budget of 2500"),
            ("odd texture", model(image=png_header(300, 256)), "300 x 256, not powers of two"),
            ("huge texture", model(image=png_header(2048, 2048)), "over 1024 x 1024"),
            ("not a png", model(image=b"GIF89a" + b"\0" * 30), "not a readable PNG"),
            ("dangling accessor", model(extra=lambda d: d["meshes"][0]["primitives"][0]["attributes"]
                                        .update(POSITION=7)), "accessors 7, which does not exist"),
        ]
        for label, data, fault in cases:
            with self.subTest(label):
                problems = cm.check_model("weapons/handgun.glb", data, WEAPON)
                self.assertTrue(any(fault in p for p in problems), problems)

    def test_a_good_model_passes(self):
        self.assertEqual(cm.check_model("weapons/handgun.glb", model(image=png_header(512, 256)), WEAPON), [])

    def test_a_weapon_with_a_hold_is_checked_as_held(self):
        # Held turned a quarter onto its side (about +Z), the box's middle at
        # the hand: its -X side is then its top, where the count goes.
        def held(rotation):
            def extra(doc):
                doc["nodes"].append({"name": "Hold", "translation": [0, 0.05, 0], "rotation": rotation})
                doc["scenes"][0]["nodes"].append(len(doc["nodes"]) - 1)
            return extra
        quarter = [0, 0, 0.5 ** 0.5, 0.5 ** 0.5]
        side = dict(WEAPON_NODES, Ejector=(0, 0.02, 0.05), AmmoDisplay=(-0.04, 0.05, 0.08))
        self.assertEqual(cm.check_model("weapons/handgun.glb", model(nodes=side, extra=held(quarter)), WEAPON), [])
        cases = [
            ("the count on the side as held", model(extra=held(quarter)), "'AmmoDisplay' is 0.070 m off"),
            ("shells from the left as held", model(nodes=dict(side, Ejector=(0, 0.08, 0.05)), extra=held(quarter)),
             "'Ejector' is on the weapon's left"),
            ("scaled", model(nodes=side, extra=held([0, 0, 0.8, 0.8])), "'Hold' is scaled or skewed"),
        ]
        for label, data, fault in cases:
            with self.subTest(label):
                problems = cm.check_model("weapons/handgun.glb", data, WEAPON)
                self.assertTrue(any(fault in p for p in problems), problems)


def skinned(joints, clips, height=1.75, left=0.1):
    """An enemy-like model: a skinned mesh of one triangle, the joints (the
    `.L` ones `left` metres along +X, the `.R` ones as far the other way),
    clips of (name, length, target joint index or None for the mesh node)."""
    def side(j):
        return left if j.endswith(".L") else -left if j.endswith(".R") else 0.0

    def extra(doc):
        base = len(doc["nodes"])
        doc["nodes"] += [{"name": j, "translation": [side(j), 1.0, 0.0]} for j in joints]
        doc["nodes"][0]["skin"] = 0
        doc["skins"] = [{"joints": list(range(base, base + len(joints)))}]
        prim = doc["meshes"][0]["primitives"][0]
        prim["attributes"].update(JOINTS_0=0, WEIGHTS_0=0)
        doc["accessors"][0]["max"] = [0, height, 0]
        doc["animations"] = []
        for name, length, target in clips:
            doc["accessors"].append({"componentType": 5126, "count": 2, "type": "SCALAR", "max": [length],
                                     "min": [0]})
            node = 0 if target is None else base + target
            doc["animations"].append({"name": name, "samplers": [{"input": len(doc["accessors"]) - 1,
                                                                  "output": len(doc["accessors"]) - 1}],
                                      "channels": [{"sampler": 0, "target": {"node": node, "path": "rotation"}}]})
    return model(triangles=1, nodes=(), extra=extra)


class Enemies(unittest.TestCase):
    RULES = cm.CONTRACT["enemies/walker.glb"]
    CLIPS = [("Idle", 1.5, 0), ("Walk", 1.1, 0), ("Run", 0.8, 0), ("Attack", 1.2, 0), ("Hit", 0.3, 0),
             ("Death", 1.6, 0)]

    def problems(self, joints=cm.ENEMY_JOINTS, clips=None, height=1.75, left=0.1):
        return cm.check_model("enemies/walker.glb", skinned(joints, clips or self.CLIPS, height, left), self.RULES)

    def test_a_full_enemy_passes(self):
        self.assertEqual(self.problems(), [])

    def test_faults_of_skin_and_clips(self):
        cases = [
            ("missing joint", dict(joints=[j for j in cm.ENEMY_JOINTS if j != "Head"]), "no joint 'Head'"),
            ("too many joints", dict(joints=cm.ENEMY_JOINTS + ["Extra%d" % i for i in range(8)]), "25 joints, over 24"),
            ("missing clip", dict(clips=self.CLIPS[:-1]), "no clip 'Death'"),
            ("walk off its cycle", dict(clips=[("Walk", 1.4, 0)] + self.CLIPS[2:] + [("Idle", 1, 0)]),
             "lasts 1.40 s, not the 1.10 s cycle"),
            ("long flinch", dict(clips=self.CLIPS[:4] + [("Hit", 0.9, 0), ("Death", 1.6, 0)]), "not a short flinch"),
            ("clip moves the body node", dict(clips=self.CLIPS + [("Slide", 1.0, None)]), "which is not a joint"),
            ("wrong height", dict(height=1.5), "stands 1.50 m tall, not 1.75 m"),
            ("left and right swapped", dict(left=-0.1), "joint 'Hand.L' lies right of 'Hand.R'"),
        ]
        for label, kwargs, fault in cases:
            with self.subTest(label):
                problems = self.problems(**kwargs)
                self.assertTrue(any(fault in p for p in problems), problems)


class Furniture(unittest.TestCase):
    def test_sizes_and_faces_the_scenes_rely_on(self):
        def screen(doc):
            doc["materials"] = [{"name": "Screen"}]
            doc["meshes"][0]["primitives"][0]["material"] = 0

        monitor = cm.CONTRACT["elevator/monitor.glb"]
        pedestal = cm.CONTRACT["building/pedestal.glb"]
        stand = ((-0.2, 0, -0.2), (0.2, 1.0, 0.2))
        cases = [
            ("monitor", "elevator/monitor.glb", monitor, model(box=((-0.25, -0.15, -0.01), (0.25, 0.15, 0)),
                                                                nodes=(), extra=screen), None),
            ("old screen", "elevator/monitor.glb", monitor, model(box=((-0.3, -0.08, -0.01), (0.3, 0.08, 0)),
                                                                   nodes=(), extra=screen),
             "the screen is 0.600 x 0.160 m, not 0.500 x 0.300 m"),
            ("pedestal", "building/pedestal.glb", pedestal, model(box=stand, nodes={"Plate": (0, 0.75, 0.2)}), None),
            ("short pedestal", "building/pedestal.glb", pedestal,
             model(box=((-0.2, 0, -0.2), (0.2, 0.85, 0.2)), nodes={"Plate": (0, 0.7, 0.2)}),
             "stands 0.850 m tall, not 1.000 m"),
            ("plate inside", "building/pedestal.glb", pedestal, model(box=stand, nodes={"Plate": (0, 0.75, 0.1)}),
             "'Plate' is not on the model's front (+Z) face"),
            ("plate at the back", "building/pedestal.glb", pedestal,
             model(box=stand, nodes={"Plate": (0, 0.75, -0.2)}), "'Plate' is not on the model's front (+Z) face"),
        ]
        for label, name, rules, data, fault in cases:
            with self.subTest(label):
                problems = cm.check_model(name, data, rules)
                if fault is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertTrue(any(fault in p for p in problems), problems)


class Folder(unittest.TestCase):
    def test_missing_files_and_the_size_budget_name_the_path(self):
        with tempfile.TemporaryDirectory() as d:
            os.makedirs(os.path.join(d, "weapons"))
            path = os.path.join(d, "weapons", "handgun.glb")
            with open(path, "wb") as f:
                f.write(model())
            big = os.path.join(d, "weapons", "spare.glb")
            with open(big, "wb") as f:
                f.write(b"\0" * (cm.MAX_TOTAL_BYTES + 1))
            problems = cm.check_folder(d)
        self.assertFalse(any(path in p for p in problems), problems)
        self.assertTrue(any(os.path.join(d, "enemies", "walker.glb") in p and "cannot be read" in p
                            for p in problems), problems)
        self.assertTrue(any("over 8 MB" in p for p in problems), problems)

    def test_compare_names_a_model_whose_meshes_changed(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            for root, data in ((a, model(triangles=2)), (b, model(triangles=3))):
                os.makedirs(os.path.join(root, "weapons"))
                with open(os.path.join(root, "weapons", "handgun.glb"), "wb") as f:
                    f.write(data)
            problems = [p for p in cm.compare_folders(a, b) if "handgun" in p]
        self.assertTrue(any("meshes differ" in p for p in problems), problems)


if __name__ == "__main__":
    unittest.main()
