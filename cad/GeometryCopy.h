#pragma once
// Deep copies of entities and whole models: every kind with its own fields,
// child lists and model data, so the copy can be changed on its own.
#include <memory>

#include "GeometryModel.h"

// A copy of the entity and everything it owns; none when memory fails.
std::unique_ptr<CGeometry> CopyGeometry(const CGeometry& entity);

// Replaces `to` with a copy of `from`: entities, layers, tolerances, ranges
// and the drawing tables, built from the copied meshes as the original's
// were (normals a deferred update left waiting wait in the copy too). False,
// `to` empty, when memory fails or the tables can't be built.
bool CopyGeometryModel(const GeometryModel& from, GeometryModel& to);
