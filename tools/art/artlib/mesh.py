"""Mesh building: boxes, tubes, lofts and spheres into one bmesh per object,
with materials by name, UVs and (for skinned meshes) joint weights. A
Builder takes the generators' frame (scene.to_file) and `finish` mirrors
the mesh into the file's.

UVs: faces of boxes and spheres get a box projection in metres (one texture
repeat per material's `uv_scale` metres), so painted textures keep their size
across a model; lofts and tubes get U around and V along their length.
"""

import math

import bmesh
import bpy
from mathutils import Matrix, Vector

from . import scene


def _frame(axis):
    """Two unit vectors across `axis`, stable for vertical and horizontal axes."""
    axis = Vector(axis).normalized()
    ref = Vector((0, 0, 1)) if abs(axis.z) < 0.9 else Vector((0, -1, 0))
    x = ref.cross(axis).normalized()
    y = axis.cross(x).normalized()
    return x, y


class Builder:
    def __init__(self, name):
        self.name = name
        self.bm = bmesh.new()
        self.uv = self.bm.loops.layers.uv.new("UVMap")
        self.mapped = self.bm.faces.layers.int.new("mapped")
        self.deform = self.bm.verts.layers.deform.verify()
        self.material_names = []
        self.uv_scales = []
        self.groups = []
        self.weights = None   # applied to every new vertex when set: {joint: weight}

    # -- materials and weights ---------------------------------------------
    def mat(self, name, uv_scale=1.0):
        if name not in self.material_names:
            self.material_names.append(name)
            self.uv_scales.append(uv_scale)
        return self.material_names.index(name)

    def group(self, joint):
        if joint not in self.groups:
            self.groups.append(joint)
        return self.groups.index(joint)

    def weigh(self, vert, weights):
        weights = weights if weights is not None else self.weights
        if not weights:
            return
        for joint, w in weights.items():
            if w > 0:
                vert[self.deform][self.group(joint)] = w

    def _adopt(self, verts, mat, weights, smooth):
        faces = set()
        for v in verts:
            self.weigh(v, weights)
            faces.update(v.link_faces)
        for f in faces:
            f.material_index = mat
            f.smooth = smooth
        return faces

    # -- primitives ----------------------------------------------------------
    def box(self, center, size, mat, rot=None, bevel=0.0, weights=None, taper=None):
        """A box of `size` at `center`, turned by `rot` (a Matrix or Euler);
        `taper` scales the top face (x, y) for wedges and tapered blocks."""
        m = Matrix.Translation(Vector(center))
        if rot is not None:
            m = m @ (rot.to_matrix().to_4x4() if hasattr(rot, "to_matrix") else rot.to_4x4())
        m = m @ Matrix.Diagonal((*size, 1.0))
        verts = bmesh.ops.create_cube(self.bm, size=1.0, matrix=Matrix.Identity(4))["verts"]
        if taper is not None:
            for v in verts:
                if v.co.z > 0:
                    v.co.x *= taper[0]
                    v.co.y *= taper[1]
        for v in verts:
            v.co = m @ v.co
        if bevel > 0:
            # In index order: a set's order follows memory addresses, and the
            # bevel's output order (so the file's bytes) follows its input.
            self.bm.edges.index_update()
            edges = sorted({e for v in verts for e in v.link_edges}, key=lambda e: e.index)
            res = bmesh.ops.bevel(self.bm, geom=edges + list(verts), offset=bevel, segments=1,
                                  affect="EDGES", profile=0.5)
            verts = list({v for f in res["faces"] for v in f.verts} | {v for v in verts if v.is_valid})
        return self._adopt(verts, mat, weights, smooth=False)

    def sphere(self, center, radii, mat, segments=10, rings=7, weights=None, rot=None):
        m = Matrix.Translation(Vector(center))
        if rot is not None:
            m = m @ rot.to_matrix().to_4x4()
        m = m @ Matrix.Diagonal((*radii, 1.0))
        verts = bmesh.ops.create_uvsphere(self.bm, u_segments=segments, v_segments=rings, radius=1.0,
                                          matrix=m)["verts"]
        return self._adopt(verts, mat, weights, smooth=True)

    def loft(self, rings, mat, segments=8, caps=(True, True), smooth=True, uv_around=1.0, uv_along=None,
             axis=None, twist=0.0, uv_scale=None):
        """A tube through `rings`: each (centre, rx, ry[, weights]); ring planes
        lie across the path (or across `axis` when given). rx runs along the
        frame's first vector, which for an upright tube points to +X."""
        pts = [Vector(r[0]) for r in rings]
        loops = []
        along = 0.0
        for i, r in enumerate(rings):
            c, rx, ry = pts[i], r[1], r[2]
            w = r[3] if len(r) > 3 else None
            if axis is not None:
                a = Vector(axis)
            elif i == 0:
                a = pts[1] - pts[0]
            elif i == len(rings) - 1:
                a = pts[-1] - pts[-2]
            else:
                a = (pts[i + 1] - pts[i - 1])
            fx, fy = _frame(a)
            if i > 0:
                along += (pts[i] - pts[i - 1]).length
            loop = []
            for k in range(segments):
                t = 2 * math.pi * k / segments + twist
                v = self.bm.verts.new(c + fx * (math.cos(t) * rx) + fy * (math.sin(t) * ry))
                self.weigh(v, w)
                loop.append(v)
            loops.append((loop, along))
        total = along
        scale = uv_along or max(total, 1e-6)
        if uv_scale is not None:
            # Whole repeats around, so the wrap has no seam; metres along.
            mean_r = sum((r[1] + r[2]) * 0.5 for r in rings) / len(rings)
            uv_around = max(1, round(2 * math.pi * mean_r / uv_scale))
            scale = uv_scale
        faces = []
        for (a, va), (b, vb) in zip(loops, loops[1:]):
            for k in range(segments):
                k1 = (k + 1) % segments
                f = self.bm.faces.new((a[k], a[k1], b[k1], b[k]))
                f.material_index = mat
                f.smooth = smooth
                f[self.mapped] = 1
                for loop, (u, v) in zip(f.loops, ((k, va), (k + 1, va), (k + 1, vb), (k, vb))):
                    loop[self.uv].uv = (u / segments * uv_around, v / scale)
                faces.append(f)
        for end, ring in ((0, loops[0][0]), (1, loops[-1][0])):
            if caps[end]:
                f = self.bm.faces.new(ring if end == 1 else list(reversed(ring)))
                f.material_index = mat
                f.smooth = smooth
                faces.append(f)
        return faces

    def tube(self, p0, p1, r0, r1, mat, segments=8, weights=None, caps=(True, True), smooth=True):
        return self.loft([(p0, r0, r0, weights), (p1, r1, r1, weights)], mat, segments, caps, smooth)

    def ring_path(self, centre, radius, section, mat, segments=24, sides=6, axis="X"):
        """A torus-like closed tube (wheels, rims) around `axis` through `centre`."""
        c = Vector(centre)
        rings = []
        for i in range(segments + 1):
            t = 2 * math.pi * i / segments
            if axis == "X":
                p = c + Vector((0, math.cos(t) * radius, math.sin(t) * radius))
            elif axis == "Y":
                p = c + Vector((math.cos(t) * radius, 0, math.sin(t) * radius))
            else:
                p = c + Vector((math.cos(t) * radius, math.sin(t) * radius, 0))
            rings.append((p, section, section))
        return self.loft(rings, mat, sides, caps=(False, False))

    def drop(self, faces, facing, threshold=0.9):
        """Deletes those of `faces` whose normal points along one of the
        directions `facing` (faces no one sees, which would take room in an
        atlas)."""
        gone = []
        for f in faces:
            f.normal_update()
            if any(f.normal.dot(Vector(d).normalized()) > threshold for d in facing):
                gone.append(f)
        bmesh.ops.delete(self.bm, geom=gone, context="FACES")

    # -- finishing -----------------------------------------------------------
    def _box_uvs(self):
        for f in self.bm.faces:
            if f[self.mapped]:
                continue
            s = self.uv_scales[f.material_index] if f.material_index < len(self.uv_scales) else 1.0
            n = f.normal
            ax = max(range(3), key=lambda i: abs(n[i]))
            for loop in f.loops:
                co = loop.vert.co
                if ax == 2:
                    uv = (co.x, co.y)
                elif ax == 0:
                    uv = (co.y, co.z)
                else:
                    uv = (co.x, co.z)
                loop[self.uv].uv = (uv[0] / s, uv[1] / s)

    def triangles(self):
        return sum(len(f.verts) - 2 for f in self.bm.faces)

    def finish(self, materials, parent=None):
        """The mesh as an object; `materials` maps each used name to a material."""
        bmesh.ops.recalc_face_normals(self.bm, faces=list(self.bm.faces))
        self._box_uvs()
        # Into the file's frame (scene.to_file): mirrored across x, each face
        # turned round so that it still faces out.
        for v in self.bm.verts:
            v.co.x = -v.co.x
        bmesh.ops.reverse_faces(self.bm, faces=list(self.bm.faces))
        # Triangulated here with fixed methods, so the exporter's own split of
        # caps and n-gons cannot vary from one run to the next.
        bmesh.ops.triangulate(self.bm, faces=list(self.bm.faces), quad_method="FIXED", ngon_method="EAR_CLIP")
        me = bpy.data.meshes.new(self.name)
        self.bm.to_mesh(me)
        self.bm.free()
        for name in self.material_names:
            me.materials.append(materials[name])
        me.use_auto_smooth = True
        me.auto_smooth_angle = math.radians(40)
        obj = bpy.data.objects.new(self.name, me)
        scene.link(obj)
        for joint in self.groups:
            obj.vertex_groups.new(name=joint)
        if parent is not None:
            obj.parent = parent
        return obj
