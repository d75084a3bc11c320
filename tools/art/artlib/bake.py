"""Baking a model's look onto one atlas of its own, with Cycles on the CPU.

The painted materials repeat across a model (their UVs are in metres), so
nothing that belongs to one place can be painted into them. `atlas` gives a
mesh a second, unique UV map and bakes into it, through each material's own
UVs: the base colour, roughness, metallic and emission, the normal map with
the mesh's edges rounded into it (the Bevel shader), ambient occlusion, and a
mask of the convex edges. It then mixes them the way worn, lived-in things
look (crevices darker and rougher, edges brighter and smoother) and gives
the mesh one material with those maps on the unique UV map, which becomes
the only one. Under one lamp the crevices, the folds and the edges read,
where the flat painted surfaces did not.

Cycles' samples are seeded, so the same mesh bakes to the same pixels.
"""

import math

import bpy
import numpy as np

from . import materials, paint, surfaces


class Look:
    """How a baked mesh mixes its passes. `occlusion` darkens by the ambient
    occlusion (0 none, 1 fully), `reach` is how far, in metres, occluding
    geometry counts; `wear` lightens and smooths the convex edges, `bevel`
    is the radius, in metres, the edges are rounded by in the normal map and
    the edge mask; `grime` roughens and darkens where the occlusion is deep."""

    def __init__(self, size, reach, occlusion=0.75, wear=0.3, bevel=0.004, grime=0.25, normal_size=None,
                 surface_size=None, samples=48):
        self.size, self.reach, self.occlusion, self.wear = size, reach, occlusion, wear
        self.bevel, self.grime, self.samples = bevel, grime, samples
        self.normal_size = normal_size or size // 2
        self.surface_size = surface_size or size // 4     # the metal-roughness map


def _scene(samples, reach):
    sc = bpy.context.scene
    sc.render.engine = "CYCLES"
    sc.cycles.device = "CPU"
    sc.cycles.samples = samples
    sc.cycles.use_denoising = False
    sc.cycles.seed = 0
    sc.cycles.use_animated_seed = False
    sc.render.bake.margin = 4
    sc.render.bake.margin_type = "EXTEND"
    if sc.world is None:
        sc.world = bpy.data.worlds.new("Bake")
    sc.world.light_settings.distance = reach
    return sc


def _unwrap(obj, margin):
    """A unique UV map "Atlas" beside the painted one, made the active one."""
    me = obj.data
    atlas = me.uv_layers.new(name="Atlas")
    me.uv_layers.active = atlas
    bpy.ops.object.select_all(action="DESELECT")
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.uv.smart_project(angle_limit=math.radians(60), island_margin=margin, area_weight=0.0,
                             correct_aspect=True, scale_to_bounds=False)
    bpy.ops.object.mode_set(mode="OBJECT")
    return atlas


def _output(nt):
    return next(n for n in nt.nodes if n.type == "OUTPUT_MATERIAL")


def _principled(nt):
    return next(n for n in nt.nodes if n.type == "BSDF_PRINCIPLED")


def _pin_painted_uvs(mat, painted):
    """Each painted map reads the painted UV map whatever map is active."""
    nt = mat.node_tree
    for node in list(nt.nodes):
        if node.type == "TEX_IMAGE" and not node.inputs["Vector"].is_linked:
            uv = nt.nodes.new("ShaderNodeUVMap")
            uv.uv_map = painted
            nt.links.new(uv.outputs["UV"], node.inputs["Vector"])
        elif node.type == "NORMAL_MAP":
            node.uv_map = painted


class _Target:
    """A float image every material of the mesh bakes into."""

    def __init__(self, mats, name, size, data):
        self.image = bpy.data.images.new(name, size, size, alpha=False, float_buffer=True, is_data=data)
        if data:
            self.image.colorspace_settings.name = "Non-Color"
        for mat in mats:
            nt = mat.node_tree
            node = nt.nodes.get("BakeTarget") or nt.nodes.new("ShaderNodeTexImage")
            node.name = "BakeTarget"
            node.image = self.image
            for n in nt.nodes:
                n.select = False
            node.select = True
            nt.nodes.active = node

    def pixels(self, channels=3):
        w, h = self.image.size
        a = np.empty(w * h * 4, dtype=np.float32)
        self.image.pixels.foreach_get(a)
        return a.reshape(h, w, 4)[..., :channels].astype(float)


def _bake(kind, **kwargs):
    bpy.ops.object.bake(type=kind, use_clear=True, margin=bpy.context.scene.render.bake.margin, **kwargs)


def _source(nt, socket):
    """What feeds a node input: (output socket, None) or (None, value)."""
    if socket.is_linked:
        return socket.links[0].from_socket, None
    return None, socket.default_value


def _emit_from(mat, make):
    """Points the material's output at an emission whose colour `make(nt)`
    returns (a socket, or a constant); returns a function that undoes it."""
    nt = mat.node_tree
    out = _output(nt)
    old = out.inputs["Surface"].links[0].from_socket if out.inputs["Surface"].is_linked else None
    emit = nt.nodes.new("ShaderNodeEmission")
    emit.inputs["Strength"].default_value = 1.0
    colour = make(nt)
    if isinstance(colour, bpy.types.NodeSocket):
        nt.links.new(colour, emit.inputs["Color"])
    else:
        emit.inputs["Color"].default_value = colour
    nt.links.new(emit.outputs["Emission"], out.inputs["Surface"])

    def undo():
        nt.nodes.remove(emit)
        if old is not None:
            nt.links.new(old, out.inputs["Surface"])
    return undo


def _grey(v):
    return (v, v, v, 1.0)


def _input_colour(name):
    def make(nt):
        src, value = _source(nt, _principled(nt).inputs[name])
        if src is not None:
            return src
        return tuple(value) if hasattr(value, "__len__") else _grey(float(value))
    return make


def _emission_colour(nt):
    bsdf = _principled(nt)
    src, value = _source(nt, bsdf.inputs["Emission"])
    strength = bsdf.inputs["Emission Strength"].default_value
    if src is None:
        return tuple(c * strength for c in value[:3]) + (1.0,)
    mul = nt.nodes.new("ShaderNodeMixRGB")
    mul.blend_type = "MULTIPLY"
    mul.inputs["Fac"].default_value = 1.0
    nt.links.new(src, mul.inputs["Color1"])
    mul.inputs["Color2"].default_value = _grey(strength)
    return mul.outputs["Color"]


def _edge_mask(radius):
    """Convex edges: where the rounded normal turns from the true one, on
    vertices that stand out (Cycles' pointiness)."""
    def make(nt):
        bevel = nt.nodes.new("ShaderNodeBevel")
        bevel.samples = 8
        bevel.inputs["Radius"].default_value = radius
        geo = nt.nodes.new("ShaderNodeNewGeometry")
        dot = nt.nodes.new("ShaderNodeVectorMath")
        dot.operation = "DOT_PRODUCT"
        nt.links.new(bevel.outputs["Normal"], dot.inputs[0])
        nt.links.new(geo.outputs["Normal"], dot.inputs[1])
        turn = nt.nodes.new("ShaderNodeMapRange")
        turn.inputs["From Min"].default_value = 1.0
        turn.inputs["From Max"].default_value = 0.9
        nt.links.new(dot.outputs["Value"], turn.inputs["Value"])
        convex = nt.nodes.new("ShaderNodeMapRange")
        convex.inputs["From Min"].default_value = 0.5
        convex.inputs["From Max"].default_value = 0.56
        nt.links.new(geo.outputs["Pointiness"], convex.inputs["Value"])
        both = nt.nodes.new("ShaderNodeMath")
        both.operation = "MULTIPLY"
        nt.links.new(turn.outputs["Result"], both.inputs[0])
        nt.links.new(convex.outputs["Result"], both.inputs[1])
        return both.outputs["Value"]
    return make


def _round_edges(mat, radius):
    """The shading normal with the edges rounded (the painted normal map
    still under it), for the normal bake."""
    nt = mat.node_tree
    bsdf = _principled(nt)
    bevel = nt.nodes.new("ShaderNodeBevel")
    bevel.samples = 8
    bevel.inputs["Radius"].default_value = radius
    if bsdf.inputs["Normal"].is_linked:
        nt.links.new(bsdf.inputs["Normal"].links[0].from_socket, bevel.inputs["Normal"])
    nt.links.new(bevel.outputs["Normal"], bsdf.inputs["Normal"])


def _baked(mats, name, size, data, kind, route=None, **kwargs):
    target = _Target(mats, name, size, data)
    undo = [_emit_from(m, route) for m in mats] if route else []
    _bake(kind, **kwargs)
    for u in undo:
        u()
    return target


def _srgb(linear):
    c = np.clip(linear, 0, 1)
    return np.where(c <= 0.0031308, c * 12.92, 1.055 * c ** (1 / 2.4) - 0.055)


def _shrink(a, size):
    while a.shape[0] > size:
        a = (a[0::2, 0::2] + a[1::2, 0::2] + a[0::2, 1::2] + a[1::2, 1::2]) * 0.25
    return a


def atlas(obj, name, look, keep=()):
    """Bakes mesh object `obj` onto an atlas and gives it the one material
    `name` (materials named in `keep` stay as they are, on their faces,
    with the painted UVs carried over to the atlas map)."""
    sc = _scene(look.samples, look.reach)
    me = obj.data
    painted = me.uv_layers[0].name
    mats = [m for m in me.materials if m.name not in keep]
    for m in mats:
        _pin_painted_uvs(m, painted)
        if m.name == name:                      # the baked material takes the name
            m.name = name + "Painted"
    _unwrap(obj, margin=4.0 / look.size * 2)
    size = look.size

    base = _baked(mats, name + "_bake_base", size, False, "EMIT", _input_colour("Base Color")).pixels()
    rough = _baked(mats, name + "_bake_rough", size, True, "EMIT", _input_colour("Roughness")).pixels(1)[..., 0]
    metal = _baked(mats, name + "_bake_metal", size, True, "EMIT", _input_colour("Metallic")).pixels(1)[..., 0]
    glow = _baked(mats, name + "_bake_emit", size, False, "EMIT", _emission_colour).pixels()
    edge = _baked(mats, name + "_bake_edge", size, True, "EMIT", _edge_mask(look.bevel)).pixels(1)[..., 0]
    ao = _baked(mats, name + "_bake_ao", size, True, "AO").pixels(1)[..., 0]
    for m in mats:
        _round_edges(m, look.bevel)
    normal = _baked(mats, name + "_bake_normal", size, True, "NORMAL", normal_space="TANGENT").pixels()

    # Crevices darker and rougher, convex edges worn brighter and smoother.
    shade = 1.0 - look.occlusion * (1.0 - ao)
    deep = np.clip((0.7 - ao) / 0.7, 0, 1)
    colour = base * shade[..., None] * (1.0 - look.grime * 0.5 * deep[..., None])
    colour = colour + (np.minimum(base * 1.6 + 0.03, 1.0) - colour) * (look.wear * edge)[..., None]
    rough = np.clip(rough + look.grime * 0.4 * deep - look.wear * 0.5 * edge, 0.05, 1.0)

    s = materials.Surface(_srgb(colour), rough=_shrink(rough, look.surface_size),
                          metal=_shrink(metal, look.surface_size))
    s.normal_map = _shrink(normal, look.normal_size)
    if glow.max() > 1e-3:
        s.emissive = _srgb(glow)
    baked = materials.make(name, s)

    for img in [i for i in bpy.data.images if i.name.startswith(name + "_bake_")]:
        bpy.data.images.remove(img)
    # The mesh keeps the atlas map alone, and the one material (and those kept).
    kept = {i: m for i, m in enumerate(me.materials) if m.name in keep}
    order = [baked] + list(kept.values())
    remap = {i: (order.index(m) if i in kept else 0) for i, m in enumerate(me.materials)}
    indices = [remap[p.material_index] for p in me.polygons]
    if kept:
        # The kept materials' faces take their painted UVs into the atlas map.
        uv_p, uv_a = me.uv_layers[painted], me.uv_layers["Atlas"]
        for p in me.polygons:
            if p.material_index in kept:
                for li in p.loop_indices:
                    uv_a.data[li].uv = uv_p.data[li].uv
    me.materials.clear()
    for m in order:
        me.materials.append(m)
    for p, i in zip(me.polygons, indices):
        p.material_index = i
    me.uv_layers.remove(me.uv_layers[painted])
    me.uv_layers["Atlas"].name = painted
    return baked
