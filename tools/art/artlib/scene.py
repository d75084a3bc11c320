"""A clean scene per model, the seeded random numbers every generator uses,
and the one change of frame between what the generators write and the file.

The generators write the game's own frame: left-handed, x to a model's
right, forward and up (in Blender's numbers x, -y, z). glTF's frame is
right-handed, a model's right at -X, so everything the build makes (mesh
vertices, nodes, joints and their turns) is mirrored across x on its way
into Blender, and the file shows in Blender or any glTF viewer as the game
shows it (its loader mirrors the file back into the game's frame).
"""

import bpy
import numpy as np
from mathutils import Matrix, Vector

# The mirror between the generators' frame and the file's.
MIRROR = Matrix.Diagonal((-1.0, 1.0, 1.0))


def to_file(v):
    """A point or direction of the generators' frame in the file's."""
    return Vector((-v[0], v[1], v[2]))


def turn_to_file(m):
    """A rotation (3x3) of the generators' frame in the file's."""
    return MIRROR @ m @ MIRROR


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


def empty(name, location, parent=None, turn=None):
    """A plain node the game finds by name; it carries no rotation, so its axes
    are the model's, unless `turn` (a 3x3 rotation of the generators' frame)
    gives it one."""
    obj = bpy.data.objects.new(name, None)
    obj.empty_display_size = 0.05
    obj.location = to_file(location)
    if turn is not None:
        obj.rotation_mode = "QUATERNION"
        obj.rotation_quaternion = turn_to_file(turn).to_quaternion()
    link(obj)
    if parent is not None:
        obj.parent = parent
    return obj
