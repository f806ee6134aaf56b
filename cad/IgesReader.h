#pragma once
// Reader of fixed-column ASCII IGES files into the CAD entity model: the
// global section, the directory, the parameter section (tokenised once) and
// the conversion of curves, points, surfaces, trimmed surfaces and bounded
// planes into entities of a GeometryList, one layer per level met.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <set>
#include <string>
#include <vector>

#include "FailureReason.h"
#include "GeometryModel.h"
#include "util/TextLineReader.h"

class GeometryList;
class LayerTable;

// One boundary of a surface: its model-space curves and its parameter-space
// curves (composite curves flattened), each in loop order with a flag for a
// curve that runs backwards.
struct IgesTrimLoop {
  std::vector<int32_t> ModelCurves;
  std::vector<uint8_t> ModelReversed;
  std::vector<int32_t> ParameterCurves;
  std::vector<uint8_t> ParameterReversed;
  bool ParameterComplete = false;  // every member has its parameter-space curve
  bool Outer = true;
};

struct IgesDirectoryEntry {
  int32_t EntityType = 0;
  int32_t FormNumber = 0;
  int32_t Level = 0;
  int32_t TransformationPointer = 0;
  int64_t BlockStart = 0;  // file position of the block's first line
  int64_t BlockEnd = 0;    // file position of the line after it
  uint32_t FirstToken = 0;
  uint32_t TokenCount = 0;
  uint8_t Consumed = 0;  // a part of another entity, not converted by itself
  std::vector<IgesTrimLoop> Loops;
};

// A cursor over the parameters of one entity.
class IgesParameters {
 public:
  IgesParameters() = default;
  IgesParameters(const char* base, const int64_t* begins, const int32_t* lengths, uint32_t count)
      : base_(base), begins_(begins), lengths_(lengths), count_(count) {}

  // Values not read yet.
  int64_t Left() const { return static_cast<int64_t>(count_) - at_; }
  bool Skip(int64_t n);
  // A decimal number with an optional E or D exponent (blank: 0); false when
  // the values ran out or the text is no finite number.
  bool Real(double& value);
  // A decimal integer (blank: 0); false when out of 32-bit range.
  bool Integer(int32_t& value);

 private:
  bool Next(const char*& text, int32_t& length);
  // The next value without blanks into buffer (129 bytes); false when the
  // values ran out or it is longer than 128 characters.
  bool NextCompact(char* buffer, int& n);
  const char* base_ = nullptr;
  const int64_t* begins_ = nullptr;
  const int32_t* lengths_ = nullptr;
  uint32_t count_ = 0;
  int64_t at_ = 0;
};

class IgesReader : public TextLineReader {
 public:
  IgesReader() = default;

  // Reads the file into the list and the layer table. True when at least one
  // entity was appended; `Failure` says why not otherwise.
  bool Read(GeometryList* target, LayerTable* layers, const std::string& path);

  bool ReadGlobalSection();
  bool ReadDirectory();
  // 4x4 column-major matrix of the transformation entity a directory pointer
  // names, composed with the transformations it points to in turn; false for
  // a null or invalid pointer, another type, bad parameters or a cycle.
  bool ReadTransformation(int32_t pointer, double matrix[16]);
  int32_t GetLayerNumber(int32_t level);

  // Entry index of a directory pointer: -1 for 0 (none), -2 when invalid
  // (negative, even, or past the directory).
  int32_t EntryOfPointer(int64_t pointer) const;
  // The surface a trimmed (144) or bounded (143) surface entry trims; -1
  // for another type or a bad pointer.
  int32_t BaseSurfaceOf(int32_t entry) const;
  // The parameters of an entry after its type number; false when the block
  // does not start with the entry's type.
  bool Parameters(int32_t entry, IgesParameters& params) const;

  std::map<int32_t, int32_t> LevelMap;
  GeometryList* Target = nullptr;
  LayerTable* Layers = nullptr;
  std::string ProductIdentification;
  std::string PreprocessorVersion;
  std::string GlobalFileName;
  std::string UnitName = "MM";
  double MinimumResolution = 0.01;
  std::vector<IgesDirectoryEntry> Directory;
  FailureReason Failure;
  // The entities left out (not converted, or a shell kept empty), by type
  // and form.
  std::vector<LeftOutContent> LeftOut;

  // The composite curve members all boundaries of a file may bring (each
  // use becomes curves of its own).
  static constexpr int64_t kMaxCompositeMembers = int64_t{1} << 18;

 private:
  // Splits the parameter lines into values and gives each entry its block.
  bool TokeniseParameters();
  void PrepareEntities();
  bool AttachBoundary(int32_t pointer);
  bool AttachCurveOnSurface(int32_t pointer, bool outer);
  // Member entries of a curve: a composite curve's members (nested ones
  // flattened), else the curve itself.
  // A composite is expanded once per file and shared by every use; the
  // members all uses bring together are bounded (kMaxCompositeMembers), as
  // each use becomes curves of its own.
  bool CollectCurveMembers(int32_t entry, std::vector<int32_t>& members, int depth);
  bool CollectCurveMembers(int32_t entry, std::vector<int32_t>& members, int depth,
                           std::set<int32_t>& expanded) const;
  std::unordered_map<int32_t, std::vector<int32_t>> compositeMembers_;
  int64_t compositeMembersUsed_ = 0;
  bool compositesTooLarge_ = false;

  std::string arena_;                  // parameter text when the file is not in memory
  std::vector<int64_t> tokenBegins_;   // into Buffer or arena_
  std::vector<int32_t> tokenLengths_;
  int64_t parameterStart_ = -1;        // file position of the first 'P' line
  int64_t parameterLine_ = 1;          // its line number in the file
};
