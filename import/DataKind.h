#pragma once
// The data kinds of a data set (CShapeCoreData::DataKind). Stored documents
// and settings files hold these numbers, so the values never change.
enum DataKindCode : int {
  kKindNone = 0,  // no data set kind (a format that is not a data file)
  kKindTable = 1,  // a new data set; also a regular grid surface
  kKindPoints = 2,
  kKindVectors = 3,
  kKindColouredPoints = 4,
  kKindMesh = 5,  // elements over points, line elements included
  kKindCadDrawing = 6,
  kKindLabelledPoints = 7,
  kKindEllipses = 8,
};
