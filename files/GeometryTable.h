#pragma once
// The CAD entities of a data set inside the binary document: a
// GeometryTable of entity records (kind name, the kind's fields, the model
// data block), child lists as nested tables. Reading rebuilds the entities
// with their stored meshes, so nothing needs tessellating afterwards.
#include "BinaryContainerFile.h"

class CGeometry;
class GeometryList;

// Child tables nest at most this deep.
constexpr int kMaxGeometryTableDepth = 64;

// "GeometryTable Begin", one record per entity of kind 1 to 16, "GeometryTable End".
void WriteGeometryTable(BinaryOutStream& out, const GeometryList& list);
// Reads records into the list up to the table's end marker; a stream that
// ends first fails (RecordCut). On failure the entities read so far stay in
// the list.
bool ReadGeometryTable(BinaryInStream& in, GeometryList& list, int depth = 0);

// One model data block: layer, counts, attributes, points, normals,
// elements, value arrays, texture and labels of the entity.
void WriteGraphDataArrays(BinaryOutStream& out, const CGeometry& entity);
// Every node index is checked against its point (or texture pair) count and
// the current value array against the arrays (or -1, none); a failure
// leaves the entity partly filled.
bool ReadGraphDataArrays(BinaryInStream& in, CGeometry& entity);
