"""Renders previews of built models with Workbench, for looking at them:

    blender --background --factory-startup -t 2 --python tools/art/preview.py -- MODEL.glb OUT_PREFIX [CLIP:PHASE ...]

Imports the file as the game would get it and renders it from the front
three-quarter view (and from the side) into OUT_PREFIX_*.png; with clips,
one picture per CLIP:PHASE (phase 0..1 of that clip).
"""

import math
import os
import sys

import bpy
import numpy as np
from mathutils import Vector

# Blender 3.4's glTF importer still names np.bool, which numpy 1.24 dropped.
if not hasattr(np, "bool"):
    np.bool = bool


def setup(size):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    sc = bpy.context.scene
    sc.render.engine = "BLENDER_WORKBENCH"
    sc.display.shading.light = "STUDIO"
    sc.display.shading.color_type = "TEXTURE"
    sc.display.shading.show_cavity = True
    sc.display.shading.show_shadows = True
    sc.render.resolution_x, sc.render.resolution_y = size
    sc.render.film_transparent = False
    sc.world = bpy.data.worlds.new("w")
    sc.display.shading.background_type = "VIEWPORT"
    return sc


def frame_camera(sc, objs, yaw, pitch=12, margin=1.15, target=None):
    pts = []
    for o in objs:
        if o.type == "MESH":
            pts += [o.matrix_world @ Vector(c) for c in o.bound_box]
    lo = Vector((min(p.x for p in pts), min(p.y for p in pts), min(p.z for p in pts)))
    hi = Vector((max(p.x for p in pts), max(p.y for p in pts), max(p.z for p in pts)))
    centre = target or (lo + hi) / 2
    radius = max((hi - lo).length / 2, 0.05)
    cam = bpy.data.objects.new("cam", bpy.data.cameras.new("cam"))
    sc.collection.objects.link(cam)
    cam.data.lens = 50
    d = radius * margin / math.tan(cam.data.angle / 2)
    y, p = math.radians(yaw), math.radians(pitch)
    cam.location = centre + Vector((math.sin(y) * math.cos(p), -math.cos(y) * math.cos(p), math.sin(p))) * d
    cam.rotation_euler = (centre - cam.location).to_track_quat("-Z", "Y").to_euler()
    cam.data.clip_end = 1000
    sc.camera = cam
    return cam


def main():
    args = sys.argv[sys.argv.index("--") + 1:]
    path, prefix, shots = args[0], args[1], args[2:]
    sc = setup((480, 480))
    bpy.ops.import_scene.gltf(filepath=path)
    objs = list(sc.objects)
    arm = next((o for o in objs if o.type == "ARMATURE"), None)
    os.makedirs(os.path.dirname(os.path.abspath(prefix)), exist_ok=True)
    if not shots:
        for yaw, tag in ((-35, "front"), (90, "side"), (180, "back")):
            cam = frame_camera(sc, objs, yaw)
            sc.render.filepath = "%s_%s.png" % (prefix, tag)
            bpy.ops.render.render(write_still=True)
            bpy.data.objects.remove(cam)
        return
    for shot in shots:
        if shot.startswith("eye:"):
            # eye:X,FORWARD,UP,YAW,PITCH,LENS: a camera at a place (x to the
            # model's right, which is the file's -X), looking forward turned
            # right by yaw.
            x, f, u, yaw, pitch, lens = (float(v) for v in shot[4:].split(","))
            cam = bpy.data.objects.new("cam", bpy.data.cameras.new("cam"))
            sc.collection.objects.link(cam)
            cam.data.lens = lens
            cam.location = (-x, -f, u)
            cam.rotation_euler = (math.radians(90 + pitch), 0, math.radians(180 - yaw))
            sc.camera = cam
            sc.render.resolution_x, sc.render.resolution_y = 640, 360
            sc.render.filepath = "%s_eye_%d.png" % (prefix, shots.index(shot))
            bpy.ops.render.render(write_still=True)
            bpy.data.objects.remove(cam)
            continue
        clip, phase = shot.split(":")
        yaw = -35
        if "@" in phase:
            phase, yaw = phase.split("@")
            yaw = float(yaw)
        action = bpy.data.actions.get(clip) or next(a for a in bpy.data.actions if a.name.startswith(clip))
        arm.animation_data.action = action
        for t in arm.animation_data.nla_tracks:
            t.mute = True
        start, end = action.frame_range
        sc.frame_set(int(round(start + (end - start) * float(phase))))
        bpy.context.view_layer.update()
        cam = frame_camera(sc, objs, yaw, target=Vector((0, 0, 1.0)), margin=1.0)
        cam.data.lens = 35
        sc.render.filepath = "%s_%s_%s.png" % (prefix, clip, shot.split(":")[1].replace("@", "_"))
        bpy.ops.render.render(write_still=True)
        bpy.data.objects.remove(cam)


main()
