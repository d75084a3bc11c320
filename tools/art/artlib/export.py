"""Writing a model: every object of the scene into one binary glTF file."""

import os

import bpy


def glb(path, animations=False, tangents=False):
    """Exports the whole scene to `path` (.glb): +Y up, at most four joints a
    vertex, each NLA track an animation named after it, custom properties as
    extras; with `tangents`, the tangents a baked normal map was made in."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.context.view_layer.update()
    kwargs = dict(
        filepath=path,
        export_format="GLB",
        use_selection=False,
        export_yup=True,
        export_apply=True,
        export_texcoords=True,
        export_normals=True,
        export_tangents=tangents,
        export_materials="EXPORT",
        export_colors=False,
        export_cameras=False,
        export_lights=False,
        export_extras=True,
        export_skins=animations,
        export_all_influences=False,
        export_def_bones=True,
        export_morph=False,
        export_animations=animations,
        export_image_format="AUTO",
    )
    if animations:
        kwargs.update(export_nla_strips=True, export_force_sampling=True, export_frame_range=False,
                      export_frame_step=1, export_current_frame=False, export_anim_single_armature=True)
    bpy.ops.export_scene.gltf(**kwargs)
