"""Shared building blocks of the model generators (run inside Blender)."""
