#pragma once
// Meshes and what to draw, headless: scenes load and copy them without a window.
//
//   MeshKind             the procedural shapes: box, rounded box, cylinder, capsule, cone, sphere, quad
//   MeshData, BuildMesh  a shape's vertices and triangles, unit-sized, built on the CPU
//   Surface              how a surface is shaded (lit, planks, stripes, unlit)
//   Material             surface, tint, texture offsets by shader property id
//   MeshRenderer         component: a mesh at its object with colour, size, materials, shadow
//   MeshRendererSystem   scene system: the live renderers, collected into a DrawList
//   DrawList             one frame to draw: camera, light, instances, blob shadows, billboards
#include "engine/mesh/draw_list.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_data.h"
#include "engine/mesh/mesh_kind.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/mesh_renderer_system.h"
#include "engine/mesh/mesh_types.h"
#include "engine/mesh/surface.h"
