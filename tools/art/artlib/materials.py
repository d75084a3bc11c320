"""glTF metallic-roughness materials from painted maps.

A Surface is what a painter returns: base colour (an sRGB array or triple),
roughness and metallic (arrays or numbers), an optional height field for the
normal map, an optional emissive colour (sRGB triple or array) and alpha.
`make` turns it into a Blender material wired the way the glTF exporter reads
it: image -> Base Color, one image split by Separate Color (G roughness, B
metallic), a Normal Map node, Emission.
"""

from dataclasses import dataclass
from typing import Any

import bpy
import numpy as np

from . import paint


@dataclass
class Surface:
    base: Any                 # sRGB triple or array [v, u, 3]
    rough: Any = 0.6          # number or array [v, u]
    metal: Any = 0.0          # number or array [v, u]
    height: Any = None        # array [v, u], drawn through a normal map
    normal_strength: float = 1.0
    emissive: Any = None      # sRGB triple or array [v, u, 3]
    alpha: Any = None         # number or array [v, u]; None is opaque
    blend: str = "OPAQUE"     # OPAQUE, MASK or BLEND
    double_sided: bool = False
    normal_size: int = 0      # when set, the normal map is painted this small
    normal_map: Any = None    # a tangent-space normal map [v, u, 3] as it is (instead of a height field)


def _shrink(a, size):
    """Averages an array [v, u] down to size x size (a power-of-two step)."""
    while size and a.shape[0] > size:
        a = (a[0::2, 0::2] + a[1::2, 0::2] + a[0::2, 1::2] + a[1::2, 1::2]) * 0.25
    return a


def srgb_to_linear(c):
    c = np.asarray(c, dtype=float)
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def _texture(nodes, img, x, y):
    node = nodes.new("ShaderNodeTexImage")
    node.image = img
    node.interpolation = "Linear"
    node.location = (x, y)
    return node


def make(name, s):
    """A material named `name` from Surface `s`; images are named after it."""
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    mat.use_backface_culling = not s.double_sided
    nodes, links = mat.node_tree.nodes, mat.node_tree.links
    bsdf = nodes["Principled BSDF"]

    base = np.asarray(s.base, dtype=float)
    alpha = s.alpha
    if base.ndim == 3:
        if alpha is not None and np.ndim(alpha) == 2:
            rgba = np.concatenate([base, np.asarray(alpha)[..., None]], axis=-1)
            tex = _texture(nodes, paint.image(name + "_base", rgba), -600, 300)
            links.new(tex.outputs["Alpha"], bsdf.inputs["Alpha"])
        else:
            tex = _texture(nodes, paint.image(name + "_base", base), -600, 300)
        links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    else:
        bsdf.inputs["Base Color"].default_value = (*srgb_to_linear(base[:3]), 1.0)
    if alpha is not None and np.ndim(alpha) == 0:
        bsdf.inputs["Alpha"].default_value = float(alpha)

    if np.ndim(s.rough) == 0 and np.ndim(s.metal) == 0:
        bsdf.inputs["Roughness"].default_value = float(s.rough)
        bsdf.inputs["Metallic"].default_value = float(s.metal)
    else:
        rough = s.rough if np.ndim(s.rough) == 2 else np.full(np.shape(s.metal), float(s.rough))
        # Roughness and metal in 64 levels, as the colours: finer steps do not show.
        tex = _texture(nodes, paint.image(name + "_mr", paint.orm(rough, s.metal), non_colour=True, levels=64),
                       -600, 0)
        # The exporter follows Separate Color (not the legacy Separate RGB) to
        # the channel each input reads; through anything else it takes red.
        split = nodes.new("ShaderNodeSeparateColor")
        split.location = (-300, 0)
        links.new(tex.outputs["Color"], split.inputs["Color"])
        links.new(split.outputs["Green"], bsdf.inputs["Roughness"])
        links.new(split.outputs["Blue"], bsdf.inputs["Metallic"])

    if s.height is not None or s.normal_map is not None:
        normal = s.normal_map if s.normal_map is not None else \
            paint.normal_from_height(_shrink(s.height, s.normal_size), s.normal_strength)
        tex = _texture(nodes, paint.image(name + "_normal", normal, non_colour=True), -600, -300)
        nmap = nodes.new("ShaderNodeNormalMap")
        nmap.location = (-300, -300)
        links.new(tex.outputs["Color"], nmap.inputs["Color"])
        links.new(nmap.outputs["Normal"], bsdf.inputs["Normal"])

    if s.emissive is not None:
        em = np.asarray(s.emissive, dtype=float)
        if em.ndim == 3:
            tex = _texture(nodes, paint.image(name + "_emissive", em), -600, -600)
            links.new(tex.outputs["Color"], bsdf.inputs["Emission"])
        else:
            bsdf.inputs["Emission"].default_value = (*srgb_to_linear(em[:3]), 1.0)
        bsdf.inputs["Emission Strength"].default_value = 1.0

    mat.blend_method = {"OPAQUE": "OPAQUE", "MASK": "CLIP", "BLEND": "BLEND"}[s.blend]
    if s.blend == "MASK":
        mat.alpha_threshold = 0.5
    return mat
