"""A clean scene per model, and the seeded random numbers every generator uses."""

import bpy
import numpy as np


def reset():
    """Empties the file: objects, meshes, materials, images, armatures, actions."""
    if bpy.context.object and bpy.context.object.mode != "OBJECT":
        bpy.ops.object.mode_set(mode="OBJECT")
    for collection in (bpy.data.objects, bpy.data.meshes, bpy.data.materials, bpy.data.images,
                       bpy.data.armatures, bpy.data.actions, bpy.data.node_groups, bpy.data.lights,
                       bpy.data.cameras, bpy.data.textures):
        for block in list(collection):
            collection.remove(block)
    scene = bpy.context.scene
    scene.render.fps = 30
    scene.render.fps_base = 1.0
    scene.frame_start = 0
    scene.frame_end = 0
    scene.frame_set(0)


def rng(seed):
    """The generators' only source of randomness: one fixed seed per model."""
    return np.random.RandomState(seed)


def link(obj):
    bpy.context.scene.collection.objects.link(obj)
    return obj


def empty(name, location, parent=None):
    """A plain node the game finds by name; it carries no rotation, so its axes
    are the model's."""
    obj = bpy.data.objects.new(name, None)
    obj.empty_display_size = 0.05
    obj.location = location
    link(obj)
    if parent is not None:
        obj.parent = parent
    return obj
