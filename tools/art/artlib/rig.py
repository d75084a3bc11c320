"""Skeletons, skinning and clips.

A pose gives each joint a turn in the model's own axes (the generators'
frame, scene.to_file: x to the figure's right, -y its front, z up), applied
at the joint and carried down the chain: a pose of {"Spine": (20, 0, 0)} bends everything above the spine
forward by 20 degrees. Turns are Euler XYZ in degrees; `mirror` turns a left
side's turn into the right side's. Clips sample the pose function at every
frame (30 per second) and become one NLA track each, which the exporter writes
as one glTF animation of that name.
"""

import math

import bpy
from mathutils import Euler, Matrix, Quaternion, Vector

from . import scene

FPS = 30


def turn(deg):
    """A rotation matrix from Euler XYZ degrees (or a Quaternion / Matrix)."""
    if isinstance(deg, Quaternion):
        return deg.to_matrix()
    if isinstance(deg, Matrix):
        return deg
    return Euler(tuple(math.radians(a) for a in deg), "XYZ").to_matrix()


def mirror(deg):
    """The turn of the joint on the other side (mirrored across X)."""
    x, y, z = deg
    return (x, -y, -z)


def between(a, b):
    """The shortest rotation taking direction a to direction b."""
    return Vector(a).normalized().rotation_difference(Vector(b).normalized()).to_matrix()


class Rig:
    def __init__(self, name, joints):
        """`joints`: (name, head, tail, parent) in order, parents first, in
        the generators' frame; the skeleton is built in the file's."""
        data = bpy.data.armatures.new(name + "Skeleton")
        self.obj = bpy.data.objects.new(name, data)
        scene.link(self.obj)
        bpy.context.view_layer.objects.active = self.obj
        bpy.ops.object.mode_set(mode="EDIT")
        for jname, head, tail, parent in joints:
            b = data.edit_bones.new(jname)
            b.head, b.tail = scene.to_file(head), scene.to_file(tail)
            b.roll = 0.0
            if parent:
                b.parent = data.edit_bones[parent]
                b.use_connect = False
        bpy.ops.object.mode_set(mode="OBJECT")
        self.names = [j[0] for j in joints]
        self.parent = {j[0]: j[3] for j in joints}
        # The bones' rest frames in the file's frame (for the keys); their
        # ends in the generators' (for the poses).
        self.rest = {n: data.bones[n].matrix_local.to_3x3() for n in self.names}
        self.head = {j[0]: Vector(j[1]) for j in joints}
        self.tail = {j[0]: Vector(j[2]) for j in joints}
        for pb in self.obj.pose.bones:
            pb.rotation_mode = "QUATERNION"
        self.obj.animation_data_create()

    def length(self, name):
        return (self.tail[name] - self.head[name]).length

    def bind(self, mesh_obj):
        mesh_obj.parent = self.obj
        mod = mesh_obj.modifiers.new("Skin", "ARMATURE")
        mod.object = self.obj

    # -- poses ---------------------------------------------------------------
    def world_turns(self, local):
        """Accumulated turns of every joint for a pose of local turns."""
        out = {}
        for n in self.names:
            r = local.get(n, Matrix.Identity(3))
            p = self.parent[n]
            out[n] = out[p] @ r if p else r
        return out

    def joint_position(self, local, name, root_offset=Vector()):
        """Where a joint's head lies in a pose (model axes)."""
        w = self.world_turns(local)
        chain = []
        n = name
        while n:
            chain.append(n)
            n = self.parent[n]
        chain.reverse()
        pos = self.head[chain[0]] + root_offset
        for parent, child in zip(chain, chain[1:]):
            pos = pos + w[parent] @ (self.head[child] - self.head[parent])
        return pos

    def apply(self, local, root_offset):
        """Poses the skeleton: `local` turns and the root's offset, in the
        generators' frame."""
        for n in self.names:
            pb = self.obj.pose.bones[n]
            b = self.rest[n]
            r = scene.turn_to_file(local.get(n, Matrix.Identity(3)))
            pb.rotation_quaternion = (b.inverted() @ r @ b).to_quaternion()
            pb.location = b.inverted() @ scene.to_file(root_offset) if n == self.names[0] else Vector()

    def clip(self, name, length, pose, loop=False):
        """Samples `pose(phase)` (phase 0..1; returns ({joint: turn}, root
        offset)) over `length` seconds into the animation `name`."""
        action = bpy.data.actions.new(name)
        self.obj.animation_data.action = action
        frames = max(1, round(length * FPS))
        previous = {}
        for f in range(frames + 1):
            phase = f / frames
            if loop and f == frames:
                phase = 0.0
            turns, offset = pose(phase)
            local = {n: turn(t) for n, t in turns.items()}
            self.apply(local, offset)
            for n in self.names:
                pb = self.obj.pose.bones[n]
                q = pb.rotation_quaternion
                # Keep neighbouring keys in one hemisphere so they interpolate the short way.
                if n in previous and previous[n].dot(q) < 0:
                    pb.rotation_quaternion = -q
                previous[n] = pb.rotation_quaternion.copy()
                pb.keyframe_insert("rotation_quaternion", frame=f, group=n)
                if n == self.names[0]:
                    pb.keyframe_insert("location", frame=f, group=n)
        for fc in action.fcurves:
            for kp in fc.keyframe_points:
                kp.interpolation = "LINEAR"
        track = self.obj.animation_data.nla_tracks.new()
        track.name = name
        strip = track.strips.new(name, 0, action)
        strip.name = name
        self.obj.animation_data.action = None
        return action

    def rest_pose(self):
        self.apply({}, Vector())


def leg_ik(rig, turns, root_offset, side, ankle_target, foot_pitch=0.0):
    """Adds UpperLeg/LowerLeg/Foot turns so the ankle of `side` ('.L' or
    '.R') reaches `ankle_target` with the knee forward; the foot is pitched
    by `foot_pitch` degrees (toe down positive) from level."""
    upper, lower, foot = "UpperLeg" + side, "LowerLeg" + side, "Foot" + side
    local = {n: turn(t) for n, t in turns.items()}
    w = rig.world_turns(local)
    parent = rig.parent[upper]
    hip = rig.joint_position(local, upper, Vector(root_offset))
    l1, l2 = rig.length(upper), rig.length(lower)
    d = Vector(ankle_target) - hip
    dist = min(max(d.length, abs(l1 - l2) + 1e-3), (l1 + l2) * 0.9995)
    dn = d.normalized()
    cos_a = (l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist)
    a = math.acos(max(-1.0, min(1.0, cos_a)))
    axis = dn.cross(Vector((0, -1, 0)))
    if axis.length < 1e-6:
        axis = Vector((-1, 0, 0))
    thigh_dir = Matrix.Rotation(a, 3, axis.normalized()) @ dn
    rest_thigh = rig.tail[upper] - rig.head[upper]
    w_thigh = between(rest_thigh, thigh_dir)
    knee = hip + thigh_dir * l1
    shin_dir = (hip + dn * dist - knee).normalized()
    rest_shin = rig.tail[lower] - rig.head[lower]
    w_shin = between(w_thigh @ rest_shin, shin_dir) @ w_thigh
    w_foot = turn((foot_pitch, 0, 0))
    turns = dict(turns)
    turns[upper] = w[parent].inverted() @ w_thigh
    turns[lower] = w_thigh.inverted() @ w_shin
    turns[foot] = w_shin.inverted() @ w_foot
    return turns
