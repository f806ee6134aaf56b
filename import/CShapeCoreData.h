#pragma once
// Base of one data set of a graph: one loaded file with its display name,
// draw flag, data kind, content model, drawing object and bounding box. The
// graph core, the renderer, the groups and the writers reach a data set
// through the fifteen virtual operations, in this slot order.
#include <array>
#include <string>

#include "render/CGeometry_Draw.h"
#include "cad/GeometryModel.h"
#include "DataKind.h"
#include "MeshStore.h"

class CShapeCoreData {
 public:
  CShapeCoreData();
  CShapeCoreData(const CShapeCoreData&) = delete;
  CShapeCoreData& operator=(const CShapeCoreData&) = delete;

  // True when the content model holds at least one entity.
  virtual bool HasGeometry() const;
  // Empties the content model and deletes the display lists.
  virtual void Clear();
  // Deletes the drawing object's lists and textures and the recorded text
  // list ranges. Needs the data set's OpenGL context current when any exist.
  virtual void DeleteDisplayLists();
  virtual int GetDataKind() const;
  virtual void SetDataKind(int kind);
  virtual bool IsDataKind(int kind) const;
  virtual void SetDrawFlg(bool drawFlg);
  virtual bool GetDrawFlg() const;
  virtual bool IsDrawFlg() const;
  virtual std::string GetName() const;
  virtual void SetName(const std::string& name);
  // Stores the path; with `alsoName` the display name becomes its file name.
  virtual void SetFilePath(const std::string& path, bool alsoName);
  virtual std::string GetFilePath() const;
  // The extent of the data: the model's overall box (xmin, xmax, ymin, ymax,
  // zmin, zmax), kept by the model update and the readers that set it; all 0
  // until the first update.
  virtual std::array<double, 6> GetBoundingBox() const;
  // The colour of entry index mod 5 of red, blue, green, cyan, yellow for the
  // surface, bubbles, points, vectors, simplified points and ellipses.
  virtual void SetDefaultColor(int index);

  bool DrawFlg = true;
  // A DataKindCode; kept as the int a stored file holds.
  int DataKind = kKindNone;
  std::string FilePath;
  std::string Name;
  GeometryModel Model;
  CGeometry_Draw Draw;

 protected:
  // Owners destroy a data set through its concrete type.
  ~CShapeCoreData();
};
